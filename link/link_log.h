// The link's logging category "kx.link": retries, NAKs, bad checksums, time-outs and refused
// transfers with their reason. Off by default; QT_LOGGING_RULES="kx.link.debug=true" turns it on.
#pragma once

#include <QLoggingCategory>

namespace kx {
Q_DECLARE_LOGGING_CATEGORY(lcLink)
}
