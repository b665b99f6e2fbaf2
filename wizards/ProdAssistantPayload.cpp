/*
 * Turns what the wizard holds (key lines, sections, a library model, ticked axes) into JSON
 * fragments of the production set-up, and turns the reply into text for the memo. The builders
 * keep no state between calls, so they can run in any order. Key lines first go through
 * ProdSimulation::Normaliser, so codes are compared here in the same form as in the simulation.
 * Axes and CodesAxes read one table through one tick test, which keeps their choice and order
 * alike. On the way back, LireRapport fills the TRapport that TexteApresApplication lays out.
 */
#include "wizards/ProdAssistantPayload.h"

#include "platform/ErrorSink.h"
#include "platform/JsonFull.h"
#include "wizards/CommercialAssistantTables.h"
#include "wizards/ComptaAssistantTables.h"
#include "wizards/ProdAssistantSimulation.h"

#include <QtCore/QSet>

using ProdAssistant::TLigneCle;
using ProdAssistant::TSectionProd;

namespace ProdPayload {

namespace {

QString PpU(const char *ATexte) {
    return QString::fromUtf8(ATexte);
}

std::string PpStd(const QString &ATexte) {
    return Json::ToStd(ATexte);
}

} // namespace

// Example: lines (10, ADMIN, K1, MAINT, 60) and (20, ADMIN, K1, FROID, 40) give one key K1 with
// two "lignes", 60 and 40, and one rule from ADMIN to K1 of order 10. Repeated targets are not
// merged, and the parts are not checked against 100 here.
TClesRepartitions ClesEtRepartitions(const std::vector<TLigneCle> &ALignes) {
    TClesRepartitions r;
    std::vector<QString> codes; // the keys made, in the order of r.Cles
    QSet<QString> paires;
    for (const TLigneCle &brute : ALignes) {
        const TLigneCle l = ProdSimulation::Normaliser(brute);
        if (l.CleCode.isEmpty() || l.Cible.isEmpty())
            continue;
        // codes[i] must go on naming r.Cles[i], so both lists grow together. When no key matches,
        // i stops at the old size, which is the index of the key pushed next: r.Cles[i] is valid
        // in both cases.
        size_t i = 0;
        while (i < codes.size() && codes[i] != l.CleCode)
            ++i;
        if (i == codes.size()) {
            TJsonValue cle = TJsonValue::object();
            cle["axe_code"] = "CENTRE";
            cle["code"] = PpStd(l.CleCode);
            cle["libelle"] = PpStd(l.CleLibelle.isEmpty() ? l.CleCode : l.CleLibelle);
            cle["lignes"] = TJsonValue::array();
            r.Cles.push_back(std::move(cle));
            codes.push_back(l.CleCode);
        }
        TJsonValue ligne = TJsonValue::object();
        ligne["section_code"] = PpStd(l.Cible);
        ligne["valeur"] = l.Part;
        r.Cles[i]["lignes"].push_back(std::move(ligne));
        // A line with a blank source still feeds its key but makes no rule. The separator keeps
        // apart pairs that would read alike when joined, such as A with BC and AB with C.
        const QString paire = l.Source + QLatin1Char('|') + l.CleCode;
        if (!l.Source.isEmpty() && !paires.contains(paire)) {
            paires.insert(paire);
            TJsonValue rep = TJsonValue::object();
            rep["axe_code"] = "CENTRE";
            rep["source_code"] = PpStd(l.Source);
            rep["cle_code"] = PpStd(l.CleCode);
            rep["ordre"] = l.Ordre;
            rep["base_calcul"] = "charges";
            r.Repartitions.push_back(std::move(rep));
        }
    }
    return r;
}

// Goes over the pairs rather than the grid, so a section repeated in the grid gives no repeated
// entry. With MAINT alone imputable the result is 615 then 607, both on MAINT.
TJsonValue DefautsComptes(const std::vector<TSectionProd> &ASections) {
    static const char *const paires[][2] = {{"615", "MAINT"},   {"615", "ENERG-M"}, {"607", "FROID"},
                                            {"607", "ENERG-M"}, {"607", "MAINT"},   {"622", "ADMIN"},
                                            {"626", "ADMIN"}};
    TJsonValue out = TJsonValue::array();
    for (const auto &p : paires) {
        const QString code = QLatin1String(p[1]);
        bool imputable = false;
        for (const TSectionProd &s : ASections)
            if (s.Imputable && s.Code.trimmed().compare(code, Qt::CaseInsensitive) == 0)
                imputable = true;
        if (!imputable)
            continue;
        TJsonValue e = TJsonValue::object();
        e["axe_code"] = "CENTRE";
        e["cpnumero"] = p[0];
        // Sent as the table spells it, not as the grid does: a row typed " maint " goes out as
        // MAINT.
        e["section_code"] = p[1];
        out.push_back(std::move(e));
    }
    return out;
}

TJsonValue LignesModele(const TJsonValue &AModele, const QString &ACompteCharge) {
    TJsonValue lignes = ComptaAssistant::LignesPourPayload(AModele);
    const QString compte = ACompteCharge.trimmed();
    if (compte.isEmpty())
        return lignes;
    // The copies keep the library's order: the role of copy i is that of library line i.
    static const TJsonValue aucun = TJsonValue::array();
    const TJsonValue &source = CommercialAssistant::TableauEtat(AModele, "lignes", aucun);
    // Bounded by both sizes, so the shorter list ends the pairing and neither is read past its
    // end.
    for (size_t i = 0; i < source.size() && i < lignes.size(); ++i)
        if (CommercialAssistant::TexteEtat(source[i], "role")
                .compare(QLatin1String("charge_prod"), Qt::CaseInsensitive) == 0)
            lignes[i]["cpnumero"] = PpStd(compte);
    return lignes;
}

TJsonValue JournauxCreer() {
    const auto journal = [](int ATypex, const char *ACode, const char *ACategorie, const char *AFormat) {
        TJsonValue j = TJsonValue::object();
        j["typex"] = ATypex;
        j["codejournal"] = ACode;
        j["categorie"] = ACategorie;
        j["fmtpiece"] = AFormat;
        return j;
    };
    return TJsonValue::array({journal(10, "JSTOCK", "JOURNAL DES STOCKS ET PRODUCTIONS", "JStock-@yy/#####"),
                              journal(2, "JACHAT", "JOURNAL D'ACHAT", "JAchat-@yy/#####"),
                              journal(5, "JOD", "JOURNAL DES OPERATIONS DIVERSES", "JOD-@yy/#####")});
}

namespace {
struct TPpAxe {
    const char *Code, *Libelle;
    int Ordre;
    const char *Source;
    bool Synchroniser;
};
// Rows are reached by index: a new or moved row needs the same change in the array of PpCoche, and
// a new one also in the bound 4 of the loops in Axes and CodesAxes.
const TPpAxe PpAxes[] = {
    {"PRODUCTION", "Fiches de production (coût par lot)", 1, "production", true},
    {"CATPROD", "Catégories / Gammes de production", 2, "catproduction", true},
    {"CENTRE", "Centres de coûts industriels (ateliers & support)", 3, "manuel", false},
    {"MAGASIN", "Magasins / Dépôts matières & produits", 4, "magasin", true},
};
bool PpCoche(const TAxesCoches &A, int AIndex) {
    const bool coches[] = {A.Production, A.CatProd, A.Centre, A.Magasin};
    return coches[AIndex];
}
} // namespace

// Bloquant is one switch for all the axes: it sets both "obligatoire" and "mode_controle". "ordre"
// comes from the table and is not renumbered, so CENTRE ticked alone is sent with 3.
TJsonValue Axes(const TAxesCoches &AAxes) {
    TJsonValue out = TJsonValue::array();
    for (int i = 0; i < 4; ++i) {
        if (!PpCoche(AAxes, i))
            continue;
        const TPpAxe &a = PpAxes[i];
        TJsonValue e = TJsonValue::object();
        e["code"] = a.Code;
        e["libelle"] = a.Libelle;
        e["ordre"] = a.Ordre;
        e["obligatoire"] = AAxes.Bloquant;
        e["mode_controle"] = AAxes.Bloquant ? "bloquer" : "avertir";
        e["source_metier"] = a.Source;
        e["synchroniser"] = a.Synchroniser;
        out.push_back(std::move(e));
    }
    return out;
}

QString CodesAxes(const TAxesCoches &AAxes) {
    QStringList codes;
    for (int i = 0; i < 4; ++i)
        if (PpCoche(AAxes, i))
            codes << QLatin1String(PpAxes[i].Code);
    return codes.isEmpty() ? QStringLiteral("(aucun)") : codes.join(QLatin1Char(' '));
}

// The arguments come in order of priority, and the account is returned trimmed. A blank first one,
// then 700 and 600, gives 700; four blank ones give an empty string.
QString CompteCategorie(const QString &ACpDef, const QString &AVente, const QString &AAchat,
                        const QString &AStock) {
    for (const QString &c : {ACpDef, AVente, AAchat, AStock})
        if (!c.trimmed().isEmpty())
            return c.trimmed();
    return QString();
}

// A blank answer counts as no report and is not logged, while text that does not parse is handed
// to ErrorSink. Either way the caller gets empty texts, not an exception.
TRapport LireRapport(const QString &AReponse) {
    using CommercialAssistant::TexteEtat;
    TRapport r;
    if (AReponse.trimmed().isEmpty())
        return r;
    TJsonValue reponse;
    try {
        reponse = Json::Parse(AReponse);
    } catch (const EJsonError &e) {
        // The set-up is applied; only its report could not be read.
        ErrorSink::Journaliser(e, QStringLiteral("prod_assistant_appliquer"));
        return r;
    }
    if (!reponse.is_object())
        return r;
    r.Resume = TexteEtat(reponse, "resume").replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const auto apres = reponse.find("etat_apres");
    // Without an "etat_apres" object the score line stays empty. With one that lacks "score", the
    // line is still written, its values read from an empty object.
    if (apres != reponse.end() && apres->is_object()) {
        static const TJsonValue aucun = TJsonValue::object();
        const auto s = apres->find("score");
        const TJsonValue &score = s != apres->end() ? *s : aucun;
        // One arg call with three values replaces the marks in a single pass, so a %2 inside a
        // value is not taken for a mark.
        r.Score = PpU("Nouveau score de maturité Production & Analytique : %1 / %2 (%3)")
                      .arg(TexteEtat(score, "points"), TexteEtat(score, "total"), TexteEtat(score, "niveau"));
    }
    return r;
}

// Empty entries stay as blank lines: with an empty report the road map still follows, after four
// line breaks.
QString TexteApresApplication(const TRapport &ARapport) {
    const QStringList lignes{
        ARapport.Resume,
        QString(),
        ARapport.Score,
        QString(),
        PpU("Feuille de route recommandée pour votre première production :"),
        PpU("1. Saisissez une Composition (recette) dans Production > Nouvelle composition."),
        PpU("2. Créez un Ordre de fabrication (OF), vérifiez la disponibilité matières, puis générez le "
            "Document de "
            "production."),
        PpU("3. Regroupez le document de production et vos Charges de production (type 15) dans une Fiche de "
            "production, puis cliquez sur Distribution des charges > Recalculer."),
        PpU("4. Testez puis activez vos nouveaux modèles d'écritures dans Paramètres > Comptabilité > "
            "Modèles "
            "d'écritures."),
        PpU("5. Ouvrez Comptabilité > Analytique & Production : Balance (cochez Après déversement), Coût de "
            "revient "
            "par production et Rapprochement production / comptabilité."),
    };
    return lignes.join(QStringLiteral("\r\n"));
}

} // namespace ProdPayload
