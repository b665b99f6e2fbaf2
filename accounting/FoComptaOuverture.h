#pragma once
// How accounting windows open. A registered window opens through the window registry on a period
// (and, for the windows that show several reports, a report kind carried in the parameters'
// Noeud); its frame is initialised before the window shows, and a frame that refuses (period
// absent, accounting not allowed) leaves no window. A modal window is made without parameters,
// initialised with its arguments, shown, and freed however that ends.

#include "framework/FoBase.h"
#include "framework/Formes.h"
#include "framework/InfoParams.h"
#include "platform/Guid.h"

#include <QtCore/QString>
#include <memory>

class TFrComptaListeBase;

// The filler of a fresh window's parameters: their period record follows APeriode only when it
// differs; a non-empty AVue goes into Noeud.
TFillInfoParamsProc RemplirParametresCompta(const TGUID &APeriode, const QString &AVue = {});

// Opens a registered accounting window (never an open one again: the list parameters never
// compare equal).
template <class W> void OuvrirFenetreCompta(const TGUID &APeriode, const QString &AVue = {}) {
    Formes().execute(FormeClasseOf<W>(), RemplirParametresCompta(APeriode, AVue));
}

// Creates W modally without parameters, runs AInitialiser on it (the frame's Initialiser with the
// arguments), shows it, and frees it when it closes or when the initialisation raises. Answers
// the modal result.
template <class W, class F> int ExecuterFenetreModaleCompta(QWidget *AOwner, F &&AInitialiser) {
    std::unique_ptr<W> fenetre(TFoBase::Create<W>(AOwner, nullptr, true));
    AInitialiser(*fenetre);
    return fenetre->ShowModal();
}

// The window of every accounting frame: no "Valider" item; when it is not modal, its frame is
// initialised on the parameters' period (and report kind) as the window is created.
class TFoComptaBase : public TFoBase {
public:
    explicit TFoComptaBase(QWidget *AOwner = nullptr);
    TFrComptaListeBase *Cadre() const;

protected:
    // Whether the window shows several reports, its kind given by the parameters' Noeud.
    virtual bool AvecVue() const { return false; }
    void FormCreate() override;
    // A modal window on a smaller screen gets the whole of it, centred, rather than being cut at
    // its edges.
    void TenirDansEcran();
};
