/*
 * Calls one function at construction and keeps another for destruction, which follows only a
 * construction that succeeded.
 */
#include "platform/Inscription.h"

#include "platform/Exception.h"

#include <cstdio>
#include <cstdlib>

TInscription::TInscription(const std::function<void()> &AInscrire, std::function<void()> ARetirer)
    : FRetirer(std::move(ARetirer)) {
    try {
        AInscrire();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Erreur interne à l'inscription : %s\n",
                     MessageException(e).toUtf8().constData());
        std::abort();
    }
}

TInscription::~TInscription() {
    // Calling an empty std::function would throw std::bad_function_call.
    if (FRetirer)
        FRetirer();
}
