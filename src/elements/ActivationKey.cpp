#include "elements/ActivationKey.h"

namespace elements {

bool IsActivationKey(const QKeyEvent& event, ActivationKeys keys)
{
    if (event.modifiers() & ~Qt::KeypadModifier)
        return false;
    const int key = event.key();
    return key == Qt::Key_Return || key == Qt::Key_Enter
        || (keys == ActivationKeys::EnterOrSpace && key == Qt::Key_Space);
}

} // namespace elements
