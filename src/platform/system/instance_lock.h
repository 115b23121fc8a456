#pragma once
// The single-instance lock. The system releases it when the process ends, crashed or not;
// a process forked from the holder does not hold it.
#include <string>

// Takes the lock named name for this user; false when another process holds it.
bool SYSacquireInstanceLock(const std::string& name);
void SYSreleaseInstanceLock();
// The folder as one path names it whatever the spelling: links, "." and ".." steps and
// trailing separators resolved (as far as the folder exists), absolute. Runs that lock a
// folder name their lock by it.
std::string SYSresolvedFolder(const std::string& folder);
