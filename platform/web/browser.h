// The browser backend: the program as one web page (the browser edition that
// scripts/web builds). The page draws the screen from the same 80 x 25 cells,
// keys and taps come from it, the working folder lives in the browser's
// storage, and the files the program writes for the user (the result file,
// the printer's bytes) are offered as downloads. The page's buttons for files
// arrive here as requests that the entry point carries out with the
// program's own code. Only the browser edition's entry point starts it.
// Uses the backend interface, the console and the file module; its other
// half is the page's script (web/page.js).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace con {

// The program's own path in the page: its tables and help text are in the
// same folder.
const char* BrowserProgramPath();

// Opens the browser's storage as the working folder and returns the
// backend. Where the browser keeps no storage, the folder lives as long as
// the page and the page says so.
Backend* StartBrowser();

// ---- the page's file buttons ----

enum class PageAction {
    OPEN_ROWS,  // a play1.pl1 chosen on the user's disk
    SAVE_ROWS,  // play1.pl1 to the user's disk
    READ_ODDS,  // an odds file chosen on the user's disk
    EXPORT,     // the upload file to the user's disk
    READ_WEEK,  // the operator's draw file chosen on the user's disk
};
struct PageRequest {
    PageAction action = PageAction::SAVE_ROWS;
    std::string name;           // the chosen file's name (UTF-8)
    std::vector<uint8_t> data;  // and its bytes, at most the action's read limit of them
    uint64_t size = 0;          // the chosen file's whole size
};
// The most bytes of a chosen file that the page reads for the action: a file
// larger than the program ever reads is never taken into the page whole.
// Until it is set, the page reads none of a file for the action.
void SetPageReadLimit(PageAction action, size_t bytes);
// The next request from the page, in the order they were made; false when
// there is none.
bool TakePageRequest(PageRequest& request);
// The program now waits at its main screen, where requests are carried out:
// a request made before the next key wakes that wait with PAGE_WAKE_KEY.
void WaitingAtMainScreen();
// Offers the files written for the user (OfferWhenWritten) that changed
// since they were last offered; called at the main screen, so that each is
// offered whole (a print run's coupons, however often it paused, are one
// file), and at the end.
void OfferWrittenFiles();
// What a wait at the main screen gives for a request; no key gives it.
constexpr int PAGE_WAKE_KEY = Extended(0);

// Whether the system on the screen has changes not saved: leaving the page
// (closing it, reloading it) then asks first, as the browser asks.
void TellPageUnsaved(bool unsaved);

// A file of the working folder that the program cannot use: should the
// program end with a failure while the file is as it is now, the page offers
// it as a download and a new start with the file set aside (kept in the
// browser's storage under another name).
void TellPageUnusable(const std::string& name);

// Offers bytes to the user as a file to keep (a download).
void OfferDownload(const std::string& name, const std::vector<uint8_t>& data);
// A line beside the buttons that tells how a request went; empty: none.
void ShowPageNote(const std::string& utf8);
// The week's panel beside or under the screen: lines of text the user can
// select and a screen reader reads; empty hides it.
void ShowWeekPanel(const std::string& utf8);
// The season's panel: the season as JSON (the weeks and the totals), which
// the page draws as a chart, and its table as lines of text; an empty text
// hides it.
void ShowSeasonPanel(const std::string& json, const std::string& utf8);
// A file the program writes for the user: whenever it has changed when the
// program is back at its main screen (or ends), it is offered as a download
// named downloadName. take: it is removed once offered, so that the next
// offer holds only what was written after it.
void OfferWhenWritten(const std::string& path, const std::string& downloadName, bool take);

}  // namespace con
