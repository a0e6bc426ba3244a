#pragma once
namespace io { class Registry; }

// Every component (and the plain data holder) of level play, with its serialised fields and operations.
void RegisterLevelTypes(io::Registry& r);
