#pragma once

#include "comms/TlsLink.h"

/// The links of Qt Network's TLS socket: what the network module hands out, and what the tests
/// link in.
TlsLinks& QtTlsLinks();
