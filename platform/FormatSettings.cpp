/*
 * Hands out one shared settings object, built with its defaults on first use.
 */
#include "platform/FormatSettings.h"

TFormatSettings &FormatSettings() {
    static TFormatSettings settings;
    return settings;
}
