#pragma once

/// The buffers the script's arguments are read into: a read keeps at most limit - 1 bytes.
/// Scripts are written against these sizes, so every reader of the grammar shares them.
namespace readlimit {

/// Names of lists, fonts, pictures and telephone numbers.
inline constexpr int kName = 52;
/// Constraint names after SETCONSTRAINT.
inline constexpr int kConstraintName = 50;
/// Button, edit, box and combo texts; validation reads a value this far as well.
inline constexpr int kButtonText = 99;
/// Keywords, words and short texts: window title, rule, field text, address.
inline constexpr int kWord = 100;
/// The rest of a SETMAIL line.
inline constexpr int kSetMailRest = 200;
/// Page titles and data holder values: a record value is at most 255 bytes.
inline constexpr int kValue = 256;
/// Check box and radio button captions.
inline constexpr int kStateText = 511;
/// The rest of a group line.
inline constexpr int kGroupRest = 512;
/// Static captions.
inline constexpr int kCaption = 1024;
/// The rest of a line that is passed over.
inline constexpr int kDiscard = 1000;

} // namespace readlimit
