/*
 * Defines lcLink, whose messages pass from info level up by default.
 */
#include "link/link_log.h"

namespace kx {
Q_LOGGING_CATEGORY(lcLink, "kx.link", QtInfoMsg)
}
