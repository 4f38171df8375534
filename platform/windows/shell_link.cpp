/*
 * Writes and reads shortcut files by driving the shell's own COM link object. Each public call
 * enters COM for its thread, then creates one object seen through two interfaces: IShellLinkW
 * holds the fields and IPersistFile moves them to or from disk. Writing therefore sets the fields
 * before Save, and reading calls Load before the getters. The COM scope is declared ahead of the
 * interface pointers so that they are released before COM is left.
 */
#include "platform/windows/shell_link.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "platform/windows/wide_text.h"

namespace platform::win {

namespace {

// COM for the calling thread, for one call. A thread already set up in the
// other apartment model works as it is.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ~ComScope() {
        // Only a successful CoInitializeEx, which includes S_FALSE for a thread already set up,
        // may be balanced. A thread in the other model gets a failure code, and uninitializing
        // then would undo someone else's setup.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

// Owns one COM reference and releases it at the end of the scope. Copying is disabled because two
// owners would release the same reference twice.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    // Exposes the raw slot for a creating call to fill. It does not release a pointer already
    // held, so use it on an empty ComPtr.
    T** out() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

core::Error comError(const std::string& what, HRESULT hr) {
    return errorWithCode(what, static_cast<unsigned long>(hr));
}

// A shell link object and its file side.
HRESULT createLink(ComPtr<IShellLinkW>& link, ComPtr<IPersistFile>& file) {
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(link.out()));
    if (FAILED(hr)) return hr;
    // The second interface comes with a reference of its own, so each ComPtr releases
    // independently.
    return link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.out()));
}

}  // namespace

core::Status writeShellLink(const std::filesystem::path& file, const ShellLink& link) {
    ComScope com;
    const std::string what = "shortcut " + pathText(file);
    ComPtr<IShellLinkW> shellLink;
    ComPtr<IPersistFile> persist;
    HRESULT hr = createLink(shellLink, persist);
    if (FAILED(hr)) return comError(what, hr);
    if (FAILED(hr = shellLink->SetPath(link.target.c_str()))) return comError(what, hr);
    // An empty working folder or icon path is skipped, leaving the new link object's default in
    // place.
    if (!link.workDir.empty() && FAILED(hr = shellLink->SetWorkingDirectory(link.workDir.c_str())))
        return comError(what, hr);
    if (!link.iconPath.empty() && FAILED(hr = shellLink->SetIconLocation(link.iconPath.c_str(), link.iconIndex)))
        return comError(what, hr);
    if (FAILED(hr = persist->Save(file.c_str(), TRUE))) return comError(what, hr);
    return std::nullopt;
}

core::Result<ShellLink> readShellLink(const std::filesystem::path& file) {
    ComScope com;
    const std::string what = "shortcut " + pathText(file);
    ComPtr<IShellLinkW> shellLink;
    ComPtr<IPersistFile> persist;
    HRESULT hr = createLink(shellLink, persist);
    if (FAILED(hr)) return comError(what, hr);
    if (FAILED(hr = persist->Load(file.c_str(), STGM_READ))) return comError(what, hr);
    ShellLink out;
    wchar_t buf[MAX_PATH * 4] = {};
    // A getter that fails leaves its field at the default and the read still succeeds; only
    // creating the object or loading the file gives an error.
    if (SUCCEEDED(shellLink->GetPath(buf, static_cast<int>(std::size(buf)), nullptr, 0)))
        out.target = buf;
    // Cleared so that text from the previous getter cannot pass for the next field's value.
    buf[0] = 0;
    if (SUCCEEDED(shellLink->GetWorkingDirectory(buf, static_cast<int>(std::size(buf))))) out.workDir = buf;
    buf[0] = 0;
    int index = 0;
    if (SUCCEEDED(shellLink->GetIconLocation(buf, static_cast<int>(std::size(buf)), &index))) {
        out.iconPath = buf;
        out.iconIndex = index;
    }
    return out;
}

}  // namespace platform::win
