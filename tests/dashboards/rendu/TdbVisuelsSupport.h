#pragma once
// What the tests of the charts, tables, cross tables and export share: a catalogue of one sales
// source and an engine whose calculations the test answers when it wants, on the main thread.

#include "dashboards/render/TdbRendu.h"
#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

class TServicesVisuelsTest final : public ITdbServicesRendu {
public:
    bool TrouverSource(const QString &ACode, TTdbSource &ASource) override {
        for (const TTdbSource &s : Sources)
            if (s.Code.compare(ACode, Qt::CaseInsensitive) == 0) {
                ASource = s;
                return true;
            }
        return false;
    }
    ITdbCalculPtr LancerCalcul(const TTdbSource &, const TTdbParametres &AParams,
                               TTdbFinCalcul AFin) override {
        auto c = std::make_shared<TTdbCalcul>();
        Fins.push_back(std::move(AFin));
        Parametres.push_back(AParams);
        return c;
    }
    // Answers every request made so far with R.
    void RepondreTout(const TTdbResultatPtr &R) {
        auto fins = std::move(Fins);
        Fins.clear();
        for (auto &f : fins)
            f(R, QString());
    }
    QList<TTdbSource> Sources;
    std::vector<TTdbFinCalcul> Fins;
    std::vector<TTdbParametres> Parametres;
};

// "ventes": libelle, the keys, turnover with its comparison (an amount, more is better), a rate
// and an average; objectives on the turnover.
inline TTdbSource SourceVisuelsTest() {
    TTdbSource s;
    s.Code = QStringLiteral("ventes");
    s.Fonction = QStringLiteral("tdb_ventes");
    s.Titre = QStringLiteral("Ventes");
    s.Colonnes = LireColonnes(QStringLiteral(
        R"([{"nom":"cle","role":"cle"},{"nom":"libelle","titre":"Libellé"},)"
        R"({"nom":"cle2","role":"cle"},{"nom":"libelle2","role":"cle"},)"
        R"({"nom":"ca","titre":"Chiffre d'affaires","role":"mesure","format":"montant","plusMieux":true},)"
        R"({"nom":"comparaison","titre":"CA comparé","role":"comparaison","format":"montant"},)"
        R"({"nom":"taux","titre":"Taux","role":"mesure","format":"taux","agregation":"aucune"},)"
        R"({"nom":"panier","titre":"Panier moyen","role":"mesure","format":"montant","agregation":"moyenne"}])"));
    LireParametresSource(
        QStringLiteral(R"({"axes":["mois","client"],"objectifs":["ca"],"croise":true,"comparaison":true})"),
        s);
    return s;
}

inline TTdbResultatPtr ResultatVisuelsTest(const QStringList &ANoms, std::vector<QVariant> ACellules) {
    return std::make_shared<const TTdbResultat>(ANoms, std::move(ACellules));
}

// A renderer on a layout in a window of 1100 × 800.
struct TRenduVisuelsTest {
    TRenduVisuelsTest() {
        Services.Sources = {SourceVisuelsTest()};
        Fenetre.resize(1100, 800);
        Layout = new TLayoutControl(&Fenetre);
        Layout->resize(1100, 800);
        Rangee = Layout->Root()->AddLigne(QStringLiteral("Rangee0"));
        Rendu = std::make_unique<TTdbRendu>(nullptr, Layout, &Services);
    }
    ~TRenduVisuelsTest() { Rendu.reset(); }
    TTdbElementAffiche *Creer(const TTdbElement &AElement, TTdbComparaison AComparaison = tcN1) {
        return Rendu->CreerElement(Rangee, AElement, AComparaison);
    }
    // Requests the element's figures again and answers with R.
    void Montrer(TTdbElementAffiche *A, const TTdbResultatPtr &R) {
        Rendu->ViderCache();
        Rendu->Calculer(A, TTdbParametres::Defaut());
        Services.RepondreTout(R);
    }
    TServicesVisuelsTest Services;
    QWidget Fenetre;
    TLayoutControl *Layout = nullptr;
    TLayoutGroup *Rangee = nullptr;
    std::unique_ptr<TTdbRendu> Rendu;
};

inline TTdbElement ElementVisuelsTest(TTdbTypeElement AType, TTdbForme AForme = tgBarres,
                                      const QString &AMesure = QStringLiteral("ca")) {
    TTdbElement e;
    e.TypeElement = AType;
    e.Forme = AForme;
    e.Source = QStringLiteral("ventes");
    e.Mesure = AMesure;
    e.Axe = QStringLiteral("client");
    e.Largeur = 12;
    return e;
}
