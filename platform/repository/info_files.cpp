/*
 * Implements an info object's collection of files and each stored file in it. Both work on the
 * object's shared state: Add and Replace only stage new content and mark the state dirty, while
 * CopyTo reads the stored file from the store at once, under the connection's lock.
 */
#include "info_objects.h"

#include "com_failure.h"
#include "object_values.h"

namespace repository
{

HRESULT CInfoObjectFiles::get_Count(LONG* count)
{
    if (!count)
        return E_POINTER;
    *count = LONG(state_->record.files.size() + state_->addedFiles.size());
    return S_OK;
}

HRESULT CInfoObjectFiles::Item(VARIANT index, IInfoObjectFile** file)
{
    if (!file)
        return E_POINTER;
    *file = nullptr;
    const auto number = NumberOf(index);
    if (!number)
        return Fail(E_INVALIDARG, "A stored file is chosen by its number from 1.");
    // Item reaches stored files only, numbered from 1: with three stored files, asking for 4 gives
    // DISP_E_BADINDEX.
    if (*number < 1 || size_t(*number) > state_->record.files.size())
        return Fail(DISP_E_BADINDEX, "The object has no stored file " + std::to_string(*number) + ".");
    return MakeObject<CInfoObjectFile>(file, connection_, list_, state_,
                                       state_->record.files[size_t(*number - 1)].id);
}

HRESULT CInfoObjectFiles::Add(VARIANT source, LONG, VARIANT)
{
    return Guarded([&] {
        state_->addedFiles.push_back(StageSource(*connection_, source));
        state_->dirty = true;
        return S_OK;
    });
}

HRESULT CInfoObjectFile::CopyTo(VARIANT path)
{
    return Guarded([&] {
        const auto target = PathOf(path);
        connection_->Run([&](RepositoryStore& store) { store.CopyFileTo(fileId_, target); });
        return S_OK;
    });
}

HRESULT CInfoObjectFile::Replace(VARIANT source, VARIANT)
{
    return Guarded([&] {
        // Replacing the same file twice keeps only the last source staged.
        state_->replacedFiles[fileId_] = StageSource(*connection_, source);
        state_->dirty = true;
        return S_OK;
    });
}

} // namespace repository
