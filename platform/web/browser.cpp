// The browser backend (see platform/web/browser.h). The program runs on the
// page's one thread: a wait for a key, and a moment now and then during long
// work, give the thread back to the browser (the build's Asyncify turns these
// calls into pauses of the program), so that the page draws, takes keys and
// taps, and ESC reaches a long draw. Uses the backend interface, the console,
// the key decoder, code page 437 and the file module; everything of the
// browser itself goes through the page's script (Module.radlotPage in
// web/page.js).
#include "platform/web/browser.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/keydecode.h"

// ---- the page's side ----

// clang-format off
EM_JS(void, radlot_js_start, (const char16_t* glyphs), {
    Module.radlotPage.start(HEAPU16.slice(glyphs >> 1, (glyphs >> 1) + 256));
});
EM_ASYNC_JS(int, radlot_js_mount, (const char* folder), {
    return await Module.radlotPage.mount(UTF8ToString(folder));
});
EM_JS(void, radlot_js_present, (const uint8_t* cells, int x, int y, int visible, int top, int bottom, int entry), {
    Module.radlotPage.present(HEAPU8.subarray(cells, cells + 4000), x, y, visible, top, bottom, entry);
});
EM_JS(int, radlot_js_take_key, (), {
    return Module.radlotPage.takeKey();
});
EM_ASYNC_JS(int, radlot_js_wait_key, (int wake), {
    return await Module.radlotPage.waitKey(wake != 0);
});
EM_ASYNC_JS(void, radlot_js_yield, (), {
    await Module.radlotPage.pause();
});
EM_JS(int, radlot_js_request_action, (), {
    return Module.radlotPage.requestAction();
});
EM_JS(int, radlot_js_request_size, (), {
    return Module.radlotPage.requests[0].data.length;
});
EM_JS(int, radlot_js_request_name_size, (), {
    return lengthBytesUTF8(Module.radlotPage.requests[0].name) + 1;
});
EM_JS(double, radlot_js_request_whole_size, (), {
    return Module.radlotPage.requests[0].size;
});
EM_JS(void, radlot_js_read_limit, (int action, double bytes), {
    Module.radlotPage.readLimit(action, bytes);
});
EM_JS(void, radlot_js_unusable, (const char* name), {
    Module.radlotPage.unusable(UTF8ToString(name));
});
EM_JS(void, radlot_js_offered_by_program, (const char* path), {
    Module.radlotPage.offeredByProgram(UTF8ToString(path));
});
EM_JS(void, radlot_js_request_take, (uint8_t* data, char* name, int nameSize), {
    const request = Module.radlotPage.requests.shift();
    HEAPU8.set(request.data, data);
    stringToUTF8(request.name, name, nameSize);
});
EM_JS(void, radlot_js_download, (const char* name, const uint8_t* data, int size), {
    Module.radlotPage.download(UTF8ToString(name), HEAPU8.slice(data, data + size));
});
EM_JS(void, radlot_js_note, (const char* text), {
    Module.radlotPage.note(UTF8ToString(text));
});
EM_JS(void, radlot_js_week_panel, (const char* text), {
    Module.radlotPage.weekPanel(UTF8ToString(text));
});
EM_JS(void, radlot_js_season_panel, (const char* json, const char* text), {
    Module.radlotPage.seasonPanel(UTF8ToString(json), UTF8ToString(text));
});
EM_JS(void, radlot_js_unsaved, (int unsaved), {
    Module.radlotPage.unsaved(unsaved != 0);
});
EM_ASYNC_JS(void, radlot_js_sync, (), {
    await Module.radlotPage.sync();
});
EM_ASYNC_JS(void, radlot_js_refresh, (const char* name), {
    await Module.radlotPage.refresh(UTF8ToString(name));
});
EM_ASYNC_JS(void, radlot_js_finish, (int status), {
    await Module.radlotPage.finish(status);
});
// clang-format on

namespace con {
namespace {

// The working folder, kept in the browser's storage.
constexpr const char* FOLDER = "/radlot";
// The program's tables and help text, built into the page.
constexpr const char* PROGRAM_PATH = "/radlot-program/radlot";
// Where the printer's bytes go: a file offered as "kuponger.prn".
constexpr const char* PRINTER_FILE = "/tmp/kuponger.prn";
// During work, the browser gets its thread back at most this often (and the
// screen is drawn then): the draw counter moves, and ESC gets through.
constexpr double PAUSE_INTERVAL_MS = 40;
// What the page gives for a key that is no character: this bit and the scan
// code.
constexpr int SCAN_BIT = 0x10000000;
// Files larger than this are not offered (the program writes none so large:
// a full system's coupons are some 100 kB).
constexpr size_t DOWNLOAD_LIMIT = 4u << 20;

struct Written {
    std::string path;
    std::string downloadName;
    bool take;
    files::Stamp last;
};

class BrowserBackend final : public Backend {
public:
    bool PollKey(int& key) override {
        const double now = emscripten_get_now();
        if (now - lastPause_ >= PAUSE_INTERVAL_MS) Pause(now);
        return Decode(radlot_js_take_key(), key);
    }

    int WaitKey(const ScreenState& screen) override {
        radlot_js_sync();
        Present(screen, false);
        for (;;) {
            const int code = radlot_js_wait_key(atMainScreen_ ? 1 : 0);
            lastPause_ = emscripten_get_now();
            int key = 0;
            if (code == -2) {
                atMainScreen_ = false;
                return PAGE_WAKE_KEY;
            }
            if (Decode(code, key)) return key;
        }
    }

    void Present(const ScreenState& screen, bool /*force*/) override {
        dirty_ = false;
        uint8_t top = 0;
        uint8_t bottom = 0;
        GetCursorShape(top, bottom);
        radlot_js_present(&screen.cells[0][0].ch, screen.cursorX, screen.cursorY, screen.cursorVisible ? 1 : 0, top,
                          bottom, static_cast<int>(screen.entry));
    }

    void Touched(const ScreenState&) override {
        dirty_ = true;
        // Work that never asks for keys still shows, and the page still
        // answers, at a bounded rate.
        if ((++touches_ & 255u) == 0) {
            const double now = emscripten_get_now();
            if (now - lastPause_ >= PAUSE_INTERVAL_MS) Pause(now);
        }
    }

    int64_t Seconds() override { return static_cast<int64_t>(std::time(nullptr)); }
    int VideoMode() override { return 3; }

    [[noreturn]] void Exit(int status, const ScreenState& screen) override {
        OfferWritten();
        Present(screen, true);
        radlot_js_sync();
        radlot_js_finish(status);  // the page offers to start again; this never returns
        std::abort();
    }

    void SetAtMainScreen() { atMainScreen_ = true; }

    // A note under the screen never tells of what the screen does not show yet.
    void PresentIfChanged() {
        if (dirty_) Present(Screen(), false);
    }

    void Watch(const std::string& path, const std::string& downloadName, bool take) {
        written_.push_back({path, downloadName, take, files::StampOf(path.c_str(), 4096)});
    }

    void OfferWritten() {
        for (Written& w : written_) {
            const files::Stamp now = files::StampOf(w.path.c_str(), 4096);
            if (!now.exists || now == w.last) continue;
            std::vector<uint8_t> bytes;
            const files::Result read = files::ReadHead(w.path.c_str(), DOWNLOAD_LIMIT, bytes);
            if ((read == files::DONE || read == files::CLOSE_FAILED) && !bytes.empty())
                OfferDownload(w.downloadName, bytes);
            if (w.take) std::remove(w.path.c_str());
            w.last = files::StampOf(w.path.c_str(), 4096);
        }
    }

private:
    // Gives the browser its thread for a moment, the screen drawn first.
    void Pause(double now) {
        if (dirty_) Present(Screen(), false);
        radlot_js_yield();
        lastPause_ = now;
    }

    bool Decode(int code, int& key) {
        if (code < 0) return false;
        key = (code & SCAN_BIT) != 0 ? Extended(code & 0xFF) : CharKey(static_cast<char32_t>(code));
        if (key < 0) return false;
        atMainScreen_ = false;
        return true;
    }

    bool dirty_ = false;
    bool atMainScreen_ = false;
    unsigned touches_ = 0;
    double lastPause_ = 0;
    std::vector<Written> written_;
};

BrowserBackend CurrentBrowser;

}  // namespace

const char* BrowserProgramPath() { return PROGRAM_PATH; }

Backend* StartBrowser() {
    radlot_js_start(CP437_UNICODE);
    // The page's C library starts with a mask that takes every permission
    // from a new file, which could then not be read again: files are made
    // as a user's are.
    umask(022);
    radlot_js_mount(FOLDER);
    if (chdir(FOLDER) != 0) std::perror(FOLDER);
    // Another tab of the page may have written a file since this one read
    // it: a check for that looks at the browser's storage first.
    files::SetRefreshHook([](const char* name) { radlot_js_refresh(name); });
    // The printer of a page is a file the user keeps: the coupons' bytes as
    // they would go to the printer.
    setenv("RADLOT_PRINTER", PRINTER_FILE, 1);
    std::remove(PRINTER_FILE);
    CurrentBrowser.Watch(PRINTER_FILE, "kuponger.prn", true);
    ResetScreen(0x07);
    return &CurrentBrowser;
}

bool TakePageRequest(PageRequest& request) {
    const int action = radlot_js_request_action();
    if (action < static_cast<int>(PageAction::OPEN_ROWS) || action > static_cast<int>(PageAction::READ_WEEK))
        return false;
    request.action = static_cast<PageAction>(action);
    request.size = static_cast<uint64_t>(radlot_js_request_whole_size());
    request.data.assign(static_cast<size_t>(radlot_js_request_size()), 0);
    std::string name(static_cast<size_t>(radlot_js_request_name_size()), '\0');
    radlot_js_request_take(request.data.data(), name.data(), static_cast<int>(name.size()));
    name.resize(name.size() - 1);
    request.name = name;
    return true;
}

void SetPageReadLimit(PageAction action, size_t bytes) {
    radlot_js_read_limit(static_cast<int>(action), static_cast<double>(bytes));
}

void TellPageUnusable(const std::string& name) { radlot_js_unusable(name.c_str()); }

void WaitingAtMainScreen() { CurrentBrowser.SetAtMainScreen(); }

void OfferWrittenFiles() { CurrentBrowser.OfferWritten(); }

void OfferDownload(const std::string& name, const std::vector<uint8_t>& data) {
    radlot_js_download(name.c_str(), data.data(), static_cast<int>(data.size()));
}

void ShowPageNote(const std::string& utf8) {
    CurrentBrowser.PresentIfChanged();
    radlot_js_note(utf8.c_str());
}

void ShowWeekPanel(const std::string& utf8) { radlot_js_week_panel(utf8.c_str()); }

void ShowSeasonPanel(const std::string& json, const std::string& utf8) {
    radlot_js_season_panel(json.c_str(), utf8.c_str());
}

void TellPageUnsaved(bool unsaved) { radlot_js_unsaved(unsaved ? 1 : 0); }

void OfferWhenWritten(const std::string& path, const std::string& downloadName, bool take) {
    CurrentBrowser.Watch(path, downloadName, take);
    // The page need not offer it again when the browser's storage cannot keep it.
    radlot_js_offered_by_program(path.c_str());
}

}  // namespace con
