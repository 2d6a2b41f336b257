#pragma once

/// Shows the system's text for the last system error (errno) in a top-most information box
/// captioned "An Error Occurred", and returns the error code.
int ShowSystemError();
