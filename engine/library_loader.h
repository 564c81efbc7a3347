#pragma once

#include <QLibrary>
#include <QString>

#include "engine_export.h"
#include "engine_handle.h"

namespace velmora::engine {

// Loads the application library and resolves its entry point.
class VELMORA_ENGINE_EXPORT LibraryLoader {
public:
    enum class Status { Ok, LibraryMissing, SymbolMissing };

    explicit LibraryLoader(const QString &path);
    Status load();
    AppEntryPoint entryPoint() const { return m_entry; }
    // A one-line explanation of a failed load, for stderr.
    QString failureText() const { return m_failure; }

private:
    QLibrary m_library;
    QString m_path;
    AppEntryPoint m_entry = nullptr;
    QString m_failure;
};

}  // namespace velmora::engine
