/*
 * Gives the fixed text for a failed packet exchange, whatever ended it.
 */
#include "protocol/ExchangeFailure.h"

const char* ExchangeFailure::what() const noexcept
{
    return "packet exchange failed";
}
