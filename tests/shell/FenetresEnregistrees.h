#pragma once
// Recording stand-ins of the windows of the business areas, for the tests of the command units:
// a window registered under the class name of the real one, whose parameters accept any named
// field and keep what they were given, so that a test reads which fields a command wrote.

#include "framework/FoBase.h"
#include "framework/Formes.h"
#include "tests/framework/FormesTestSupport.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <deque>

// Parameters that accept any named field and keep what they were given; two are equal when
// they were given the same.
class TParamsEnregistres : public TCustomInfoParams {
public:
    using TCustomInfoParams::TCustomInfoParams;
    void SetChamp(const QString &ANom, const QVariant &AValeur) override { Champs[ANom] = AValeur; }
    void assign(const TCustomInfoParams &info) override {
        TCustomInfoParams::assign(info);
        if (const auto *autre = dynamic_cast<const TParamsEnregistres *>(&info))
            Champs = autre->Champs;
    }
    bool Compare(const TCustomInfoParams &info) const override {
        const auto *autre = dynamic_cast<const TParamsEnregistres *>(&info);
        return autre && autre->Texte() == Texte();
    }
    // "TypeOper=…", "TypeX=…" when set, then each named field, in name order.
    QStringList Texte() const {
        QStringList r;
        if (TypeOper())
            r << QStringLiteral("TypeOper=%1").arg(*TypeOper());
        if (TypeX())
            r << QStringLiteral("TypeX=%1").arg(*TypeX());
        for (auto it = Champs.cbegin(); it != Champs.cend(); ++it)
            r << it.key() + QLatin1Char('=') + it.value().toString();
        return r;
    }
    QMap<QString, QVariant> Champs;
};

class TFenetreEnregistree : public TFoBase {
public:
    explicit TFenetreEnregistree(QWidget *aOwner) : TFoBase(aOwner) {}
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override {
        return FrameClassOf<TFrTest<TParamsEnregistres>>();
    }
};

// Stand-ins of the windows of the business areas, under their class names.
#define VELMOR_FENETRE_ENREGISTREE(Nom)                                                                      \
    class Nom : public TFenetreEnregistree {                                                                 \
    public:                                                                                                  \
        using TFenetreEnregistree::TFenetreEnregistree;                                                      \
    };

// Registers a stand-in under a GUID made of a prefix of 8 hex digits and a number, unique in the
// test binary. InscrireFenetre keeps the text: every GUID made stays in one list for the run.
template <class W> void InscrireEnregistree(const char *APrefixe, int ANumero) {
    static std::deque<QByteArray> guids;
    guids.push_back(QStringLiteral("{%1-0000-4000-8000-%2}")
                        .arg(QLatin1String(APrefixe))
                        .arg(ANumero, 12, 10, QLatin1Char('0'))
                        .toLatin1());
    InscrireFenetre(guids.back().constData(), FormeClasseOf<W>(), InfoParamsClassOf<TParamsEnregistres>());
}
