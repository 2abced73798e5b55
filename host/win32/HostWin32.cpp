// A host as the plant's Windows client is: plain Win32, no Qt of its own. It loads the module
// with LoadLibrary, finds the exports with GetProcAddress, hands over the connection text in
// the system code page and calls the entry points in the client's order; the modeless screen
// runs under this program's own GetMessage/DispatchMessage loop. Then LibExit, FreeLibrary,
// and (with --cycles) the same again in the same process.
//
//   pcr_win32_host.exe --connection FILE [--module DLL] [--set-company N] [--modeless]
//                      [--quit-after-ms N] [--cycles N] [--script FILE] [--screenshot FILE]
//
// FILE holds the connection text as the client passes it (NAME=VALUE lines, system code page).
// --quit-after-ms ends the modeless loop after N ms (default: when the station's window closes).
// --script plays a scripted line (the demo's format: wait N, key NAME, code TEXT, type TEXT,
// shot FILE) as keyboard input from a thread of its own, as a desk's keyboard and keyboard-type
// reader reach the station; then --screenshot saves the station's window and the window is
// closed. Screenshots are BMP files (a name ending in .png is saved as .bmp).
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

namespace {

// WINAPI: stdcall on 32-bit Windows, the entry points' form there; one convention on x64.
using DBSyncXE_t = void(WINAPI*)(void*, void*, const char*);
using SetEmpresa_t = void(WINAPI*)(double);
using Ex_t = void(WINAPI*)(void*, bool);
using LibExit_t = void(WINAPI*)();

// An export by its plain C name (through void*: FARPROC is no function type of ours).
template <typename F> F exportacao(HMODULE lib, const char* nome) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, nome)));
}

std::string lerArquivo(const wchar_t* caminho) {
    HANDLE h = CreateFileW(caminho, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string texto;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        texto.append(buf, n);
    CloseHandle(h);
    return texto;
}

// The folder of this program, ending in a backslash.
std::wstring pastaDoPrograma() {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring p(buf, n);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}

// True while this thread has a visible top-level window.
BOOL CALLBACK contarJanela(HWND w, LPARAM visiveis) {
    if (IsWindowVisible(w)) ++*reinterpret_cast<int*>(visiveis);
    return TRUE;
}
bool temJanelaVisivel() {
    int visiveis = 0;
    EnumThreadWindows(GetCurrentThreadId(), contarJanela, reinterpret_cast<LPARAM>(&visiveis));
    return visiveis > 0;
}

// The host's own message loop, until WM_QUIT, the time limit, or no window of ours is left.
void lacoDeMensagens(DWORD limiteMs) {
    const UINT_PTR fim = limiteMs ? SetTimer(nullptr, 0, limiteMs, nullptr) : 0;
    const UINT_PTR olhar = SetTimer(nullptr, 0, 500, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (m.hwnd == nullptr && m.message == WM_TIMER) {
            if (fim && m.wParam == fim) break;
            if (m.wParam == olhar && !temJanelaVisivel()) break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (fim) KillTimer(nullptr, fim);
    KillTimer(nullptr, olhar);
}

// The scripted line, played on the station from a thread of this program.
struct Roteiro {
    std::vector<std::string> passos;
    std::wstring fotoFinal;
    DWORD threadDaTela = 0;
};

// The station's window: the largest visible top-level window of the thread that opened it.
struct Maior {
    HWND w = nullptr;
    long area = 0;
};
BOOL CALLBACK medirJanela(HWND w, LPARAM p) {
    RECT r;
    if (!IsWindowVisible(w) || !GetWindowRect(w, &r)) return TRUE;
    auto* m = reinterpret_cast<Maior*>(p);
    const long area = long(r.right - r.left) * long(r.bottom - r.top);
    if (area > m->area) *m = {w, area};
    return TRUE;
}
HWND janelaDaTela(DWORD thread) {
    Maior m;
    EnumThreadWindows(thread, medirJanela, reinterpret_cast<LPARAM>(&m));
    return m.w;
}

// What the operator sees: the station's window and, when one is open over it, the dialog that
// has the keyboard (hidden dialogs stay as windows; only a visible one counts).
RECT areaVisivel(DWORD thread, HWND tela) {
    RECT r{};
    GetWindowRect(tela, &r);
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    RECT d;
    if (GetGUIThreadInfo(thread, &gi) && gi.hwndActive && gi.hwndActive != tela &&
        IsWindowVisible(gi.hwndActive) && GetWindowRect(gi.hwndActive, &d))
        UnionRect(&r, &r, &d);
    return r;
}

void enviarTecla(WORD vk, bool soltar) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = WORD(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    const bool estendida = (vk >= VK_PRIOR && vk <= VK_DOWN) || vk == VK_INSERT || vk == VK_DELETE;
    in.ki.dwFlags = (estendida ? KEYEVENTF_EXTENDEDKEY : 0) | (soltar ? KEYEVENTF_KEYUP : 0);
    SendInput(1, &in, sizeof in);
}

// One stroke with its modifiers (bits: 1 Shift, 2 Ctrl, 4 Alt, as VkKeyScan gives them).
void golpe(WORD vk, int mods) {
    const WORD mv[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int i = 0; i < 3; ++i)
        if (mods & (1 << i)) enviarTecla(mv[i], false);
    enviarTecla(vk, false);
    enviarTecla(vk, true);
    for (int i = 2; i >= 0; --i)
        if (mods & (1 << i)) enviarTecla(mv[i], true);
    Sleep(15);
}

bool iguais(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "F9", "Enter", "Ctrl+Shift+B", "Alt+S": false for a name it does not know.
bool tecla(std::string nome) {
    int mods = 0;
    for (size_t mais; (mais = nome.find('+')) != std::string::npos && mais + 1 < nome.size();) {
        const std::string m = nome.substr(0, mais);
        if (iguais(m, "shift"))
            mods |= 1;
        else if (iguais(m, "ctrl"))
            mods |= 2;
        else if (iguais(m, "alt"))
            mods |= 4;
        else
            return false;
        nome.erase(0, mais + 1);
    }
    static const struct {
        const char* nome;
        WORD vk;
    } nomes[] = {{"Enter", VK_RETURN},  {"Return", VK_RETURN},  {"Esc", VK_ESCAPE},  {"Escape", VK_ESCAPE},
                 {"Tab", VK_TAB},       {"Backspace", VK_BACK}, {"Space", VK_SPACE}, {"Up", VK_UP},
                 {"Down", VK_DOWN},     {"Left", VK_LEFT},      {"Right", VK_RIGHT}, {"Home", VK_HOME},
                 {"End", VK_END},       {"PgUp", VK_PRIOR},     {"PgDown", VK_NEXT}, {"Del", VK_DELETE},
                 {"Delete", VK_DELETE}, {"Ins", VK_INSERT}};
    for (const auto& n : nomes)
        if (iguais(nome, n.nome)) {
            golpe(n.vk, mods);
            return true;
        }
    if ((nome[0] == 'F' || nome[0] == 'f') && nome.size() <= 3 &&
        std::isdigit(static_cast<unsigned char>(nome[1]))) {
        const int n = std::atoi(nome.c_str() + 1);
        if (n < 1 || n > 24) return false;
        golpe(WORD(VK_F1 + n - 1), mods);
        return true;
    }
    if (nome.size() == 1) {
        const SHORT k = VkKeyScanA(nome[0]);
        if (k == -1) return false;
        // Letters by name are the key itself (Alt+S), not a capital.
        golpe(WORD(k & 0xff), mods | ((k >> 8) & ~1));
        return true;
    }
    return false;
}

void digitar(const std::string& texto) {
    for (char c : texto) {
        const SHORT k = VkKeyScanA(c);
        if (k != -1) golpe(WORD(k & 0xff), (k >> 8) & 7);
    }
}

std::wstring largo(const std::string& s) {
    std::wstring w;
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0);
    w.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), int(s.size()), w.data(), n);
    return w;
}

std::wstring comoBmp(std::wstring caminho) {
    if (caminho.size() > 4 && _wcsicmp(caminho.c_str() + caminho.size() - 4, L".png") == 0)
        caminho.replace(caminho.size() - 4, 4, L".bmp");
    return caminho;
}

// That part of the screen, as a 32-bit BMP file.
bool salvarArea(const RECT& r, const std::wstring& caminho) {
    const int larg = r.right - r.left, alt = r.bottom - r.top;
    if (larg <= 0 || alt <= 0) return false;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = larg;
    bi.bmiHeader.biHeight = alt; // bottom-up, as BMP files usually are
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC tela = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(tela);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(tela, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bmp) {
        HGDIOBJ antes = SelectObject(mem, bmp);
        ok = BitBlt(mem, 0, 0, larg, alt, tela, r.left, r.top, SRCCOPY | CAPTUREBLT);
        GdiFlush();
        SelectObject(mem, antes);
    }
    if (ok) {
        const DWORD tamanho = DWORD(larg) * DWORD(alt) * 4;
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4d42;
        fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
        fh.bfSize = fh.bfOffBits + tamanho;
        HANDLE h = CreateFileW(caminho.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        ok = h != INVALID_HANDLE_VALUE && WriteFile(h, &fh, sizeof fh, &n, nullptr) &&
             WriteFile(h, &bi.bmiHeader, sizeof(BITMAPINFOHEADER), &n, nullptr) &&
             WriteFile(h, bits, tamanho, &n, nullptr) && n == tamanho;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    if (bmp) DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, tela);
    return ok;
}

// The screen as the keys left it: input already sent is taken first, then every window of the
// station paints what it has to (sent to the station's thread, so this waits for it).
void pintar(HWND tela) {
    Sleep(200);
    RedrawWindow(tela, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Sleep(100);
}

DWORD WINAPI tocarRoteiro(void* p) {
    const auto* r = static_cast<const Roteiro*>(p);
    HWND tela = nullptr;
    // The module opens the station after the host's calls; a minute is far more than it takes.
    for (int i = 0; i < 600 && !(tela = janelaDaTela(r->threadDaTela)); ++i)
        Sleep(100);
    if (!tela) {
        std::fprintf(stderr, "script: the station did not show\n");
        return 1;
    }
    Sleep(500);
    SetForegroundWindow(tela);
    for (const std::string& passo : r->passos) {
        const size_t sp = passo.find(' ');
        const std::string cmd = passo.substr(0, sp);
        const std::string arg = sp == std::string::npos ? std::string() : passo.substr(sp + 1);
        if (cmd == "wait") {
            Sleep(DWORD(std::atoi(arg.c_str())));
            continue;
        }
        if (cmd == "key") {
            if (!tecla(arg)) std::fprintf(stderr, "script: unknown key: %s\n", arg.c_str());
        } else if (cmd == "code") {
            // The reader types its "X" first; a script may give it or leave it out.
            digitar(arg.empty() || (arg[0] != 'X' && arg[0] != 'x') ? "X" + arg : arg);
            golpe(VK_RETURN, 0);
        } else if (cmd == "type") {
            digitar(arg);
        } else if (cmd == "shot") {
            pintar(tela);
            if (!salvarArea(areaVisivel(r->threadDaTela, tela), comoBmp(largo(arg))))
                std::fprintf(stderr, "script: cannot save %s\n", arg.c_str());
        } else {
            std::fprintf(stderr, "script: a keyboard cannot do this step: %s\n", passo.c_str());
        }
        Sleep(150); // the screen settles and paints between steps
    }
    Sleep(300);
    pintar(tela);
    if (!r->fotoFinal.empty() && !salvarArea(areaVisivel(r->threadDaTela, tela), comoBmp(r->fotoFinal)))
        std::fprintf(stderr, "script: cannot save the screenshot\n");
    std::fflush(stderr);
    PostMessageW(tela, WM_CLOSE, 0, 0);
    return 0;
}

// The script's steps: one a line, blank lines and # comments left out.
std::vector<std::string> lerPassos(const std::string& texto) {
    std::vector<std::string> passos;
    std::istringstream in(texto);
    for (std::string l; std::getline(in, l);) {
        const size_t a = l.find_first_not_of(" \t\r");
        if (a == std::string::npos || l[a] == '#') continue;
        const size_t b = l.find_last_not_of(" \t\r");
        passos.push_back(l.substr(a, b - a + 1));
    }
    return passos;
}

int uso() {
    std::fprintf(stderr,
                 "usage: pcr_win32_host.exe --connection FILE [--module DLL] [--set-company N] "
                 "[--modeless] [--quit-after-ms N] [--cycles N] [--script FILE] [--screenshot FILE]\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring modulo = pastaDoPrograma() + L"PontoControleRastreabilidade.dll";
    const wchar_t* conexao = nullptr;
    const wchar_t* empresa = nullptr;
    bool modal = true;
    DWORD limiteMs = 0;
    int ciclos = 1;
    Roteiro roteiro;
    bool comRoteiro = false;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == L"--connection" && temValor)
            conexao = argv[++i];
        else if (a == L"--module" && temValor)
            modulo = argv[++i];
        else if (a == L"--set-company" && temValor)
            empresa = argv[++i];
        else if (a == L"--modeless")
            modal = false;
        else if (a == L"--quit-after-ms" && temValor)
            limiteMs = DWORD(_wtoi(argv[++i]));
        else if (a == L"--cycles" && temValor)
            ciclos = _wtoi(argv[++i]);
        else if (a == L"--script" && temValor) {
            const std::string t = lerArquivo(argv[++i]);
            if (t.empty()) {
                std::fprintf(stderr, "cannot read the script %ls\n", argv[i]);
                return 2;
            }
            roteiro.passos = lerPassos(t);
            comRoteiro = true;
        } else if (a == L"--screenshot" && temValor) {
            roteiro.fotoFinal = argv[++i];
            comRoteiro = true;
        } else
            return uso();
    }
    if (!conexao || ciclos < 1) return uso();
    const std::string texto = lerArquivo(conexao);
    if (texto.empty()) {
        std::fprintf(stderr, "no connection text in %ls\n", conexao);
        return 2;
    }

    int rc = 0;
    for (int ciclo = 1; ciclo <= ciclos && rc == 0; ++ciclo) {
        HMODULE lib = LoadLibraryW(modulo.c_str());
        if (!lib) {
            std::fprintf(stderr, "LoadLibrary %ls failed: error %lu\n", modulo.c_str(), GetLastError());
            return 2;
        }
        auto dbSync = exportacao<DBSyncXE_t>(lib, "DBSyncXE");
        auto setEmpresa = exportacao<SetEmpresa_t>(lib, "SetEmpresa");
        auto ex = exportacao<Ex_t>(lib, "Ex_F_PontoControleRastreabilidade1");
        auto libExit = exportacao<LibExit_t>(lib, "LibExit");
        if (!dbSync || !setEmpresa || !ex || !libExit) {
            std::fprintf(stderr, "the module lacks an entry point\n");
            FreeLibrary(lib);
            return 2;
        }
        std::printf("cycle %d: loaded %ls\n", ciclo, modulo.c_str());
        std::fflush(stdout);
        roteiro.threadDaTela = GetCurrentThreadId();
        HANDLE tocador = comRoteiro ? CreateThread(nullptr, 0, tocarRoteiro, &roteiro, 0, nullptr) : nullptr;
        try {
            dbSync(nullptr, nullptr, texto.c_str());
            if (empresa) setEmpresa(_wtof(empresa));
            ex(nullptr, modal);
            if (!modal) lacoDeMensagens(limiteMs);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "cycle %d: %s\n", ciclo, e.what());
            rc = 1;
        }
        if (tocador) {
            WaitForSingleObject(tocador, INFINITE);
            CloseHandle(tocador);
        }
        try {
            libExit();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "LibExit: %s\n", e.what());
            rc = 1;
        }
        FreeLibrary(lib);
        std::printf("cycle %d: unloaded\n", ciclo);
        std::fflush(stdout);
    }
    return rc;
}
