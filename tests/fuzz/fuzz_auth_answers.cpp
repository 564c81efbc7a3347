// Every answer reader of sign-in and profile, over any answer: the code request and check,
// the profile update and query, the user-name check, through the session holder's repository.
#include "core/auth/auth_repository.h"
#include "fuzz_support.h"

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzing::setAnswer(data, size);
    QObject context;
    AuthRepository repo(ApiService(QStringLiteral("http://127.0.0.1/api/v1/")));
    int pending = 5;
    const auto read = [&pending](const auto &) { --pending; };
    repo.sendOtp(QStringLiteral("9121234567"), &context, read);
    repo.verifyOtp(QStringLiteral("9121234567"), QStringLiteral("1234"), &context, read);
    repo.updateProfile(QStringLiteral("t"), QStringLiteral("سارا"), QStringLiteral("احمدی"), std::nullopt,
                       QStringLiteral("sara"), &context, read);
    repo.fetchMe(QStringLiteral("t"), &context, read);
    repo.checkUsername(QStringLiteral("t"), QStringLiteral("sara"), &context, read);
    fuzzing::settle(pending);
    return 0;
}
