#pragma once
// The JSON layer with the full nlohmann library, for code that builds or walks documents.

#include "platform/Json.h"

#include <nlohmann/json.hpp>
