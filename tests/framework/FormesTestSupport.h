#pragma once
// Test windows for the window registry: host windows with a small record frame of a given
// parameters class, counting their creations, bring-forwards and destructions, and a helper
// that answers the next modal window from the event loop.

#include "framework/Formes.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <functional>

struct TCompteurs {
    int Crees = 0;
    int Localises = 0;
    int Detruits = 0;
};

// Runs AReponse on the next modal window as soon as it is shown; gives up (and fails) after a
// few seconds so that a test never blocks.
inline void RepondreAuDialogue(std::function<void(TFoBase *)> AReponse, int AEssais = 300) {
    QTimer::singleShot(10, [AReponse, AEssais] {
        if (auto *w = dynamic_cast<TFoBase *>(QApplication::activeModalWidget())) {
            AReponse(w);
            return;
        }
        if (AEssais > 0)
            RepondreAuDialogue(AReponse, AEssais - 1);
        else
            ADD_FAILURE() << "no modal window was shown";
    });
}

// A frame with parameters of class P; ApresCreation runs at the end of its second step.
template <class P> class TFrTest : public TFrBaseFiche {
public:
    explicit TFrTest(QWidget *aOwner) : TFrBaseFiche(aOwner, InfoParamsClassOf<P>()) {}
    void Actualiser(const TGUID &) override {}
    void CreateFrame() override {
        TFrBaseFiche::CreateFrame();
        if (ApresCreation)
            ApresCreation(this);
    }
    inline static std::function<void(TFrTest *)> ApresCreation;
};

// P is the parameters class; N tells apart window classes sharing one parameters class.
template <class P, int N> class TFenetreTest : public TFoBase {
public:
    explicit TFenetreTest(QWidget *aOwner) : TFoBase(aOwner) {
        setWindowTitle(QStringLiteral("Fenêtre de test"));
        ++Compteurs.Crees;
    }
    ~TFenetreTest() override { ++Compteurs.Detruits; }
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override { return FrameClassOf<TFrTest<P>>(); }
    void Locate() override { ++Compteurs.Localises; }
    P *Params() { return static_cast<P *>(InfoParams()); }

    inline static TCompteurs Compteurs;
    static void Reinitialiser() {
        Compteurs = {};
        TFrTest<P>::ApresCreation = nullptr;
    }
};
