#pragma once
// The player's home folder as the account gives it (the password database), not $HOME: a run
// with HOME unset or set elsewhere is still the same player.
#include <string>

// "" when the account names none.
std::string SYSaccountHome();
// For the tests: the folder taken for the account's home ("": the account's own again).
void SYSsetAccountHome(const std::string& folder);
