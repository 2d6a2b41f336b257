/*
 * Creates a throwaway folder tree and makes it this process's config, data and working folders.
 * The constructor saves the old values before it sets new ones, and the destructor puts them back.
 */
#include "support/TempEnv.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace testsupport {

TempEnv::TempEnv()
    : m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    , m_hadData(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    , m_oldCwd(QDir::currentPath())
{
    // Without a folder its path is empty, and the variables would name folders such as "/config"
    // at the file system root.
    if (!m_dir.isValid())
        std::abort();
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    QDir root(m_dir.path());
    root.mkpath("config");
    root.mkpath("data");
    root.mkpath("work");
    root.mkpath("runtime");
    QFile::setPermissions(root.filePath("runtime"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", root.filePath("runtime").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", configHome().toLocal8Bit());
    qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
    QDir::setCurrent(workDir());
}

TempEnv::~TempEnv()
{
    // Leaves the folder first, because m_dir deletes it once this body has run.
    QDir::setCurrent(m_oldCwd);
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
    if (m_hadData)
        qputenv("XDG_DATA_HOME", m_oldData);
    else
        qunsetenv("XDG_DATA_HOME");
}

} // namespace testsupport
