#pragma once
// The files the game's loaders are asked for, by kind, as each loader is given the name: a
// watch set by a tool or test sees every request, found or not (nothing is kept otherwise).
// The letters are the command table's argument kinds for a file name.
#include <string_view>

enum class FileAsk : char {
    Picture = 'p',
    Sound = 'w',
    Music = 'u',
    Movie = 'v',
    DataTable = 'd',
    Palette = 'c',
    LineTable = 't',
};

using FileAskWatch = void (*)(FileAsk kind, std::string_view name);
// Sets the watch (null: none); the previous one.
FileAskWatch FPKwatchAsks(FileAskWatch watch);
// Called by a loader when it is asked for a file (an empty name is no request).
void FPKasked(FileAsk kind, std::string_view name);
