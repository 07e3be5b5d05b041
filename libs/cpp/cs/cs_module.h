// The library's application root and the per-thread state.
//
// One CSModule exists per library (the application object); the error operations reach
// it through CSModule::Current(). Each thread that records or reads an error owns a
// CS_THREAD_STATE holding its current error and locale; the loading thread gets one at
// InitInstance, other threads on their first error, and every state goes when its thread
// ends.
#pragma once

#include "cs/framework/application.h"
#include "cs_error.h"
#include "cs_object.h"

#include "com/types.h"

#include <atomic>
#include <string>

class CS_THREAD_STATE
{
  public:
    explicit CS_THREAD_STATE(uint32_t threadId);
    CS_THREAD_STATE(const CS_THREAD_STATE&) = delete;
    CS_THREAD_STATE& operator=(const CS_THREAD_STATE&) = delete;
    virtual ~CS_THREAD_STATE() = default;
    // 1024 stores the user's locale, 2048 the system's; other values as they are.
    virtual LCID SetLocale(LCID locale);

    uint32_t threadId;
    CSErrorRef currentError;
    std::atomic<int32_t> useCount{0};
    LCID locale;
};

class CSModule : public framework::Application
{
  public:
    explicit CSModule(std::u16string languageKey = {});
    ~CSModule() override;

    // The one module of this library, or none before it is made.
    static CSModule* Current();

    // Framework start-up, the two process-wide texts, InitModule, the loading thread's
    // state and the log switches; false at the first step that fails.
    bool InitInstance() override;
    // Unloads the libraries list, drops the loading thread's state and the slot.
    int ExitInstance() override;
    virtual bool InitModule() { return true; }
    // The prefix of the application's satellite resource library names.
    virtual std::u16string GetResourcePrefix() const = 0;

    // Nonzero on success; a second attach on a thread keeps its state and clears its error.
    int AttachThreadState(CS_THREAD_STATE* state);
    int DetachThreadState();
    CS_THREAD_STATE* GetThreadState() const;
    int SetThreadState(CS_THREAD_STATE* state);

    // The REG_SZ value under HKLM `languageKey` named after the user's language (three
    // letters, then two), else after English's; false without a key or a value.
    bool LookUpLanguageValue(std::u16string& value) const;

    // The texts "Memory full." and "Quarzel Reports: Error" loaded at InitInstance.
    static const std::u16string& MemoryFullText();
    static const std::u16string& ErrorCaptionText();

    int32_t tlsIndex = -1;
    CSErrorRef moduleError;
    CSDLLArray libraries;
    std::u16string languageKey;
};

// The calling thread's id as the log and the states record it.
uint32_t CurrentThreadId();
