// The week fetched from the pools operator's public draw data:
// `radlot week --fetch` (the open draw, or a given one, saved as
// {game}-{N}.json and read as `radlot week FILE` reads it) and
// `radlot correct --fetch` (the result of the week's draw saved as
// {game}-{N}-result.json and corrected against as `radlot correct --week
// FILE` does). Each returns the exit status: 0 done, 1 the data could not be
// had or used (nothing changed), 2 a usage error.
#pragma once

#include "app/correctcmd.h"

namespace app {

// The base of the operator's addresses, unless RADLOT_API names another.
constexpr const char* OPERATOR_API = "https://api.spela.svenskaspel.se";

struct FetchOptions {
    const char* game = nullptr;  // --game stryktipset|europatipset, or null
    const char* draw = nullptr;  // --draw N, or null
};

int WeekFetchCommand(const FetchOptions& options);

// correct: what `correct --week` is given besides the file (the upload file
// whose rows are corrected, or null for those of play1.pl1; --json; the game
// options); the draw is the one play1.week names unless options give one.
int CorrectFetchCommand(const FetchOptions& options, CorrectWeekOptions correct);

}  // namespace app
