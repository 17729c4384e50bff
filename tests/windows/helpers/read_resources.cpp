// SPDX-License-Identifier: MIT
// read_resources.cpp: what Windows reads from a program's resources, as Windows reads it:
//
//   ReadResources <program.exe> <report.txt>
//       the version information through GetFileVersionInfoW and VerQueryValueW, the manifest
//       (resource 1 of type 24) as its bytes, and that manifest made an activation context
//       by Windows itself: its DPI settings through QueryActCtxSettingsW, and the assembly and
//       file comctl32.dll comes from with the context active (and, for comparison, the file a
//       program without the manifest gets)
//
// The report holds one "key=value" line each, in UTF-8; the manifest's bytes go to
// <report.txt>.manifest. Exit code 0 when the report was written, 1 when the program's version
// information could not be read, 2 when the report could not be written, 3 for a wrong command
// line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The settings' namespaces of the two DPI elements of a manifest.
const wchar_t* const settings2005 = L"http://schemas.microsoft.com/SMI/2005/WindowsSettings";
const wchar_t* const settings2016 = L"http://schemas.microsoft.com/SMI/2016/WindowsSettings";

std::string utf8(const wchar_t* text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return "";
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &bytes[0], size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size - 1));
    return bytes;
}

std::wstring wide(const char* text)
{
    int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 1) return L"";
    std::wstring characters(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &characters[0], size);
    characters.resize(static_cast<size_t>(size - 1));
    return characters;
}

std::string versionText(DWORD high, DWORD low)
{
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(high)),
                  static_cast<unsigned long>(LOWORD(high)), static_cast<unsigned long>(HIWORD(low)),
                  static_cast<unsigned long>(LOWORD(low)));
    return text;
}

// The version information: the fixed part and the strings of its first translation.
bool readVersion(const std::wstring& path, std::string* report)
{
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        *report += "version-info=none (error " + std::to_string(GetLastError()) + ")\n";
        return false;
    }
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        *report += "version-info=unreadable (error " + std::to_string(GetLastError()) + ")\n";
        return false;
    }
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(block.data(), L"\\", &value, &length) &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
        const VS_FIXEDFILEINFO* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        *report +=
            "fixed.FileVersion=" + versionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS) +
            "\n";
        *report += "fixed.ProductVersion=" +
                   versionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + "\n";
        *report += "fixed.FileType=" + std::to_string(fixed->dwFileType) + "\n";
    }
    struct Translation {
        WORD language;
        WORD codePage;
    };
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation)) {
        *report += "version-info=no translation\n";
        return false;
    }
    const Translation* first = static_cast<const Translation*>(value);
    wchar_t table[16];
    std::swprintf(table, 16, L"%04x%04x", first->language, first->codePage);
    *report += "translation=" + utf8(table) + "\n";
    const wchar_t* const names[] = {L"ProductName",      L"FileDescription", L"FileVersion",
                                    L"ProductVersion",   L"LegalCopyright",  L"CompanyName",
                                    L"OriginalFilename", L"InternalName"};
    for (const wchar_t* name : names) {
        std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
        if (VerQueryValueW(block.data(), query.c_str(), &value, &length) && length > 0) {
            *report += utf8(name) + "=" + utf8(static_cast<const wchar_t*>(value)) + "\n";
        }
    }
    return true;
}

// The manifest's bytes, as the program's resource 1 of type 24.
std::string readManifest(const std::wstring& path)
{
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return "";
    std::string bytes;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr)
        bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
    FreeLibrary(module);
    return bytes;
}

// The file comctl32.dll is loaded from by its name, as a program loads it; "none" when it
// cannot load.
std::string commonControlsFile()
{
    HMODULE library = LoadLibraryW(L"comctl32.dll");
    if (library == nullptr) return "none";
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(library, path, MAX_PATH);
    FreeLibrary(library);
    return length > 0 && length < MAX_PATH ? utf8(path) : "unknown";
}

// The identity of the assembly the active activation context takes comctl32.dll from
// ("Microsoft.Windows.Common-Controls,...,version=..."); "none" when the context redirects it
// nowhere.
std::string commonControlsAssembly()
{
    ACTCTX_SECTION_KEYED_DATA found;
    std::memset(&found, 0, sizeof found);
    found.cbSize = sizeof found;
    if (!FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                  ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll",
                                  &found)) {
        return "none";
    }
    std::string identity = "unknown";
    SIZE_T size = 0;
    DWORD index = found.ulAssemblyRosterIndex;
    QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext, nullptr,
                 0, &size);
    if (size >= sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION)) {
        std::vector<unsigned char> buffer(size);
        if (QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                         buffer.data(), size, &size)) {
            const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION* assembly =
                reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(
                    buffer.data());
            if (assembly->lpAssemblyEncodedAssemblyIdentity != nullptr) {
                identity = utf8(assembly->lpAssemblyEncodedAssemblyIdentity);
            }
        }
    }
    ReleaseActCtx(found.hActCtx);
    return identity;
}

std::string setting(HANDLE context, const wchar_t* space, const wchar_t* name)
{
    wchar_t value[256];
    SIZE_T written = 0;
    if (!QueryActCtxSettingsW(0, context, space, name, value, 256, &written)) return "(none)";
    return utf8(value);
}

// The manifest made an activation context by Windows: its DPI settings and the Common
// Controls it loads.
void readContext(const std::wstring& path, std::string* report)
{
    ACTCTXW request;
    std::memset(&request, 0, sizeof request);
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = path.c_str();
    request.lpResourceName = MAKEINTRESOURCEW(1);
    HANDLE context = CreateActCtxW(&request);
    if (context == INVALID_HANDLE_VALUE) {
        *report += "manifest.context=refused (error " + std::to_string(GetLastError()) + ")\n";
        return;
    }
    *report += "manifest.context=made\n";
    *report += "manifest.dpiAware=" + setting(context, settings2005, L"dpiAware") + "\n";
    *report += "manifest.dpiAwareness=" + setting(context, settings2016, L"dpiAwareness") + "\n";
    // comctl32.dll with the context active, as the program gets it; then without, as a program
    // without the manifest gets it. In this order, since a module once loaded is found again
    // by its name.
    ULONG_PTR cookie = 0;
    if (ActivateActCtx(context, &cookie)) {
        *report += "comctl32.assembly=" + commonControlsAssembly() + "\n";
        *report += "comctl32.with-manifest=" + commonControlsFile() + "\n";
        DeactivateActCtx(0, cookie);
    }
    ReleaseActCtx(context);
    *report += "comctl32.without-manifest=" + commonControlsFile() + "\n";
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::printf("usage: ReadResources <program.exe> <report.txt>\n");
        return 3;
    }
    std::string report, reportPath = argv[2];
    std::wstring path = wide(argv[1]);
    bool read = readVersion(path, &report);
    std::string manifest = readManifest(path);
    report += "manifest.bytes=" + std::to_string(manifest.size()) + "\n";
    if (!manifest.empty()) readContext(path, &report);
    if (!writeBytes(reportPath + ".manifest", manifest) || !writeBytes(reportPath, report))
        return 2;
    std::printf("%s", report.c_str());
    return read ? 0 : 1;
}
