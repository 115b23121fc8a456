#pragma once
// A fresh script engine over a scratch game folder on the headless host, with the
// characters' locals cleared; tests write _system.gks and the files it loads themselves.
#include <string>
#include <vector>

#include "script/char_table.h"
#include "script/slots.h"
#include "testkit/room_vm.h"
#include "script/script_state.h"

class ScriptVm : public testkit::RoomVm {
protected:
    void startRooms() override { gScript.locals.fill(0); }
    void source(const std::string& file, const std::string& text) { testkit::writeFile(game / file, text); }
    std::vector<std::string> boxes() const {
        std::vector<std::string> v;
        for (const auto& s : hh->answers->shown()) v.push_back(s.text);
        return v;
    }
};
