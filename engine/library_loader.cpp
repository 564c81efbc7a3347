/*
 * Loads a shared library from a given path and looks up the application's entry point in it.
 * load() must return Ok before entryPoint() is used, as the pointer is null until then; a failure
 * leaves a text for the caller to print.
 */
#include "library_loader.h"

#include <QFileInfo>

namespace velmora::engine {

LibraryLoader::LibraryLoader(const QString &path) : m_path(path) {}

LibraryLoader::Status LibraryLoader::load()
{
    if (!QFileInfo::exists(m_path)) {
        m_failure = QStringLiteral("the application library was not found at %1").arg(m_path);
        return Status::LibraryMissing;
    }
    m_library.setFileName(m_path);
    // A file that exists but cannot be loaded gives the same status as a missing one; the text,
    // with Qt's reason, tells them apart.
    if (!m_library.load()) {
        m_failure = QStringLiteral("the application library %1 could not be loaded: %2")
                        .arg(m_path, m_library.errorString());
        return Status::LibraryMissing;
    }
    m_entry = reinterpret_cast<AppEntryPoint>(m_library.resolve(kAppEntrySymbol));
    if (!m_entry) {
        m_failure = QStringLiteral("the application library %1 has no entry point %2")
                        .arg(m_path, QString::fromLatin1(kAppEntrySymbol));
        return Status::SymbolMissing;
    }
    return Status::Ok;
}

}  // namespace velmora::engine
