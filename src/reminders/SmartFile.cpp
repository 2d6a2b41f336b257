#include "reminders/SmartFile.h"

#include <QFileInfo>

bool SmartFile::CheckStatus()
{
    QFileInfo info(m_path);
    if (!info.exists())
        return false;
    // Only the owner's write bit counts, as a read-only attribute would; root can write
    // through it but the program still leaves such a file alone.
    m_writable = info.permission(QFileDevice::WriteOwner);
    return true;
}
