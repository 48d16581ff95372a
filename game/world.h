#pragma once
// The one record that holds everything the game simulates and shows. Each
// subsystem owns the part of it declared in its own header.
#include "characters/character_state.h"
#include "game/game_flow_state.h"
#include "game/tick_events.h"
#include "physics/physics_state.h"
#include "render/render_state.h"
#include "script/script_state.h"

struct World : PhysicsState, CharacterState, ScriptState, RenderState, GameFlowState, TickEvents {};

extern World world;
