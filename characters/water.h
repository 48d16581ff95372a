#pragma once
// The world's fixed water level: a wrestler whose pelvis sinks to 1.5 above it swims.
constexpr float waterLevel = -2000.0f;  // world units (y)
