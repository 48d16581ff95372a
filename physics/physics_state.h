#pragma once
// Physics fields of the World: boxes, joints, contacts, random generators.

struct PhysicsState {};
