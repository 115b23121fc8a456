#pragma once
// The single-instance lock. The system releases it when the process ends, crashed or not.
#include <string>

// Takes the lock named name for this user; false when another process holds it.
bool SYSacquireInstanceLock(const std::string& name);
void SYSreleaseInstanceLock();
