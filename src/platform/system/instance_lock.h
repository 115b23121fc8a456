#pragma once
// The single-instance lock: one per user and lock name, whatever the environment says. Its
// file lies in the user's own lock folder, found from the user's account, never from an
// environment variable a session sets, so that two runs started by different means still meet.
// Only GSX_LOCK_DIR, which nothing sets but a deliberate hand (tests running games side by
// side), names another folder. The system
// releases it when the process ends, crashed or not; a process forked from the holder does
// not hold it.
#include <string>

enum class LockResult {
    Taken,
    Held,      // another process holds it
    Unusable,  // the lock's file or folder cannot be used: why says what is wrong
};

// Takes the lock named name for this user.
LockResult SYSacquireInstanceLock(const std::string& name, std::string* why = nullptr);
void SYSreleaseInstanceLock();
// The folder lock files are made in: ~/.cache/gsx of the user's account (its home as the
// account gives it), or, when the account has no home of its own that can be written, /tmp/gsx-UID, made by the user
// and refused when anyone else owns it or can write to it; GSX_LOCK_DIR when set. A test may
// name another ("": the default again).
std::string SYSlockFolder();
void SYSsetLockFolder(const std::string& folder);
// The folder as one path names it whatever the spelling: links, "." and ".." steps and
// trailing separators resolved (as far as the folder exists), absolute. Runs that lock a
// folder name their lock by it.
std::string SYSresolvedFolder(const std::string& folder);
