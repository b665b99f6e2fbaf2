#pragma once
// The one way a unit registers what it offers when its library is loaded (windows, commands,
// settings pages, fillers, the shell's interfaces): a static TInscription at namespace scope.
// AInscrire runs while the library loads; ARetirer, when given, runs when it is unloaded, in the
// reverse order. A registration that fails (a duplicate name) raises, and the program stops at
// load with the message on standard error: a registration mistake is a build fault, never a
// surprise for a user.
//
//   namespace { const TInscription gInscription([] { Formes().Register(...); }); }

#include <functional>

class TInscription {
public:
    explicit TInscription(const std::function<void()> &AInscrire, std::function<void()> ARetirer = {});
    ~TInscription();
    TInscription(const TInscription &) = delete;
    TInscription &operator=(const TInscription &) = delete;

private:
    std::function<void()> FRetirer;
};
