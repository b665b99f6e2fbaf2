/*
 * Turns a row of a displayed element into a list of sales documents or a record window.
 * ListeExplorations builds the targets, ExplorationParDefaut picks the first of them, and
 * LancerExploration runs the chosen one and turns its exceptions into a warning. The row's key
 * comes from CleLigne and the element's axis decides how it is read: as a day, a month or a GUID.
 * The JSON readers at the end are independent of this: they share one path search and differ in
 * the conversions they accept.
 */
#include "dashboards/windows/TdbExploration.h"

#include "dashboards/render/TdbRendu.h"
#include "framework/Formes.h"
#include "framework/FrBaseKvSqlGrid.h"
#include "framework/FrameRoutines.h"
#include "framework/documents/ServicesDocuments.h"
#include "platform/DateTime.h"
#include "platform/ErrorSink.h"
#include "platform/JsonFull.h"
#include "platform/layout/LayoutControl.h"
#include "platform/prompts/Prompts.h"
#include "shell/ActionsRegistry.h"
#include "shell/actions/ServicesCommandes.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

const QLatin1String CibleDocumentsExpl("documents");
const QLatin1String CibleFicheExpl("fiche");

bool EgalExpl(const QString &A, QLatin1String B) {
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The list of documents, opened by the name of its class: it lives in an area this one does not
// include.
const QLatin1String ClasseListeDocumentsExpl("TFoKvListeFactures");
// The family of sales documents in that list.
constexpr int FamilleVentesExpl = 101;

// One step of a JSON path: a member name or an array index.
struct TPasCheminExpl {
    // Selects the field that counts: Position when true, Nom when false.
    bool Index = false;
    std::string Nom;
    std::size_t Position = 0;
};

// The steps of a path; false when it is malformed (an empty name, an unclosed or empty bracket,
// a bracket holding anything but digits).
bool DecouperCheminExpl(const QString &AChemin, std::vector<TPasCheminExpl> &APas) {
    const std::string s = Json::ToStd(AChemin);
    std::size_t i = 0;
    // True while a dot has been consumed and no step has followed it. It makes a path such as "a."
    // malformed, while the empty path passes with no step at all.
    bool apresPoint = false;
    // Each turn reads one step and the dot after it, if there is one. "a.b[2]" gives the name a,
    // the name b (its scan stops at the bracket), then the index 2. A doubled or leading dot makes
    // the name scan stop where it began, which is refused.
    while (i < s.size()) {
        if (s[i] == '[') {
            const std::size_t fin = s.find(']', i + 1);
            if (fin == std::string::npos || fin == i + 1)
                return false;
            std::size_t n = 0;
            for (std::size_t j = i + 1; j < fin; ++j) {
                if (s[j] < '0' || s[j] > '9')
                    return false;
                // Checked before the multiplication: below this bound n * 10 + 9 still fits in
                // size_t, so a very long index is refused instead of wrapping to a small one.
                if (n > (std::numeric_limits<std::size_t>::max() - 9) / 10)
                    return false;
                n = n * 10 + std::size_t(s[j] - '0');
            }
            APas.push_back({true, {}, n});
            i = fin + 1;
            apresPoint = false;
            if (i < s.size() && s[i] == '.') {
                apresPoint = true;
                ++i;
            }
            continue;
        }
        std::size_t fin = i;
        while (fin < s.size() && s[fin] != '.' && s[fin] != '[')
            ++fin;
        if (fin == i)
            return false;
        APas.push_back({false, s.substr(i, fin - i), 0});
        i = fin;
        apresPoint = false;
        if (i < s.size() && s[i] == '.') {
            apresPoint = true;
            ++i;
        }
    }
    return !apresPoint;
}

// Walks down the document without copying anything: the pointer returned lies inside AValeur and
// is usable only while that document lives unchanged. A step of the wrong kind, such as an index
// applied to an object, finds nothing rather than raising an error.
const TJsonValue *TrouverCheminExpl(const TJsonValue *AValeur, const QString &AChemin) {
    if (!AValeur)
        return nullptr;
    std::vector<TPasCheminExpl> pas;
    if (!DecouperCheminExpl(AChemin, pas))
        return nullptr;
    const TJsonValue *v = AValeur;
    for (const TPasCheminExpl &p : pas) {
        if (p.Index) {
            if (!v->is_array() || p.Position >= v->size())
                return nullptr;
            v = &(*v)[p.Position];
        } else {
            if (!v->is_object())
                return nullptr;
            const auto it = v->find(p.Nom);
            if (it == v->end())
                return nullptr;
            v = &*it;
        }
    }
    return v;
}

// A whole number in 32 bits written as an optional sign and digits.
bool EntierTexteExpl(const QString &ATexte, int &AResultat) {
    if (ATexte.isEmpty())
        return false;
    int debut = ATexte.at(0) == QLatin1Char('-') || ATexte.at(0) == QLatin1Char('+') ? 1 : 0;
    if (debut == ATexte.size())
        return false;
    // isDigit also accepts the digits of other scripts, hence the second test, which keeps 0 to 9
    // only. Spaces are refused here too, although toLongLong would skip them around the number.
    for (int i = debut; i < ATexte.size(); ++i)
        if (!ATexte.at(i).isDigit() || ATexte.at(i).unicode() > '9')
            return false;
    bool ok = false;
    // Converted in 64 bits first, so that 2147483648 is read correctly and then refused by the
    // range test instead of overflowing an int.
    const qlonglong n = ATexte.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return false;
    AResultat = int(n);
    return true;
}

// Shows the warning itself when the right is missing, so a caller only has to return.
bool AutoriseExpl(const QString &ADroit, const QString &AMessage) {
    if (RegistreActions().Autorisee(ADroit))
        return true;
    Prompts::ShowWarning(AMessage);
    return false;
}

} // namespace

// ---- helpers

QString AxeExploration(const TTdbElementAffiche *AElement) {
    if (!AElement || AElement->Parametres.Axe.isEmpty())
        return QStringLiteral("total");
    return AElement->Parametres.Axe.toLower();
}

QString CleLigne(const TTdbElementAffiche *AElement, int ALigne) {
    if (!AElement || ALigne < 0 || ALigne >= AElement->Cles.size())
        return QString();
    const QString cle = AElement->Cles.at(ALigne);
    return cle == QLatin1String("~autres") ? QString() : cle;
}

bool CleGuid(const QString &ATexte, TGUID &AGuid) {
    AGuid = TGUID{};
    if (ATexte.isEmpty())
        return false;
    // Parsed into a local: when the text is unreadable, AGuid keeps the reset value whatever the
    // attempt left in g.
    TGUID g;
    if (!TryTextToGuid(QLatin1Char('{') + ATexte + QLatin1Char('}'), g))
        return false;
    AGuid = g;
    return true;
}

QString CibleFiche(const TTdbElementAffiche *AElement, int ALigne) {
    TGUID g;
    // The key has to read as a GUID before the axis is considered, so a row without a key, or one
    // keyed by a day or a month, has no record to open.
    if (!CleGuid(CleLigne(AElement, ALigne), g))
        return QString();
    const QString axe = AxeExploration(AElement);
    if (axe == QLatin1String("client") || axe == QLatin1String("fournisseur") ||
        axe == QLatin1String("commercial") || axe == QLatin1String("representant"))
        return QStringLiteral("tiers");
    if (axe == QLatin1String("article"))
        return QStringLiteral("article");
    return QString();
}

// ---- the menu

QList<TTdbExploration> ListeExplorations(const TTdbElementAffiche *E, int ALigne) {
    QList<TTdbExploration> r;
    if (!E)
        return r;
    QString libelle;
    // The caption is taken only for a row that has a key. For the "~autres" row it stays empty, so
    // the documents target speaks of the whole period, which matches ExplorerDocuments: without a
    // key it does not narrow either.
    if (ALigne >= 0 && ALigne < E->Libelles.size() && !CleLigne(E, ALigne).isEmpty())
        libelle = E->Libelles.at(ALigne);
    bool avecFiche = false;
    TTdbExploration fiche;
    // Both conditions are needed: the source must accept the target, and the row must lead to a
    // record.
    if (E->Source.AccepteExploration(CibleFicheExpl) && !CibleFiche(E, ALigne).isEmpty()) {
        avecFiche = true;
        fiche = {CibleFicheExpl, QStringLiteral("Ouvrir la fiche de « ") + libelle + QStringLiteral(" »")};
    }
    if (E->Source.AccepteExploration(CibleDocumentsExpl))
        r.append({CibleDocumentsExpl, libelle.isEmpty()
                                          ? QStringLiteral("Voir les documents de vente de la période")
                                          : QStringLiteral("Voir les documents de vente de « ") + libelle +
                                                QStringLiteral(" »")});
    if (avecFiche) {
        // Order matters beyond the menu, because ExplorationParDefaut takes the first entry. With
        // the setting "fiche" a double click opens the record; otherwise it opens the documents if
        // the source accepts them, else the record.
        if (EgalExpl(E->Config.Explorer, CibleFicheExpl))
            r.prepend(fiche);
        else
            r.append(fiche);
    }
    return r;
}

QString ExplorationParDefaut(const TTdbElementAffiche *E, int ALigne) {
    // "aucune" disables the double click only: ListeExplorations does not look at it, so the menu
    // keeps its targets.
    if (!E || EgalExpl(E->Config.Explorer, QLatin1String("aucune")))
        return QString();
    const QList<TTdbExploration> cibles = ListeExplorations(E, ALigne);
    return cibles.isEmpty() ? QString() : cibles.first().Cible;
}

void LancerExploration(const TTdbElementAffiche *E, int ALigne, const QString &ACible) {
    if (!E)
        return;
    // The two targets throw when the window or service they need is absent. The exception ends
    // here, logged and then shown; code that calls them directly has to catch it itself. A target
    // that is neither of the two does nothing.
    try {
        if (EgalExpl(ACible, CibleDocumentsExpl))
            ExplorerDocuments(E, ALigne);
        else if (EgalExpl(ACible, CibleFicheExpl))
            ExplorerFiche(E, ALigne);
    } catch (const Exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("LancerExploration"));
        Prompts::ShowWarning(QStringLiteral("L'exploration n'a pas abouti :\r\n") + MessageException(e));
    }
}

void ExplorerDocuments(const TTdbElementAffiche *E, int ALigne) {
    if (!E)
        return;
    if (!AutoriseExpl(QStringLiteral("vente.documents"),
                      QStringLiteral("Votre groupe d'utilisateurs n'a pas accès aux documents de vente.")))
        return;
    const TTdbBornes bornes = CalculerPeriode(E->Parametres);
    TDateTime debut = bornes.Debut, fin = bornes.Fin;
    const QString axe = AxeExploration(E);
    const QString cle = CleLigne(E, ALigne);
    if (axe == QLatin1String("jour") && !cle.isEmpty()) {
        // A key that is no valid ISO date leaves the bounds of the whole period in place.
        const QDate jour = QDate::fromString(cle, Qt::ISODate);
        if (jour.isValid()) {
            // the whole day, as the figure counts it: documents carry their time of day
            debut = DateTime::FromQDate(jour);
            fin = debut + DateTime::EncodeTime(23, 59, 59, 999);
        }
    } else if (axe == QLatin1String("mois") && !cle.isEmpty()) {
        // The key holds a year and a month, so "-01" completes it into the ISO date of the first
        // day.
        const QDate mois = QDate::fromString(cle + QStringLiteral("-01"), Qt::ISODate);
        if (mois.isValid()) {
            // the month cut to the period asked
            const TDateTime premier = DateTime::FromQDate(mois);
            // One month forward and one day back gives the last day whatever the length of the
            // month, and the time added makes the bound include that day's documents.
            const TDateTime dernier =
                DateTime::FromQDate(mois.addMonths(1).addDays(-1)) + DateTime::EncodeTime(23, 59, 59, 999);
            // For a period from the 10th of one month to the 5th of the next, the first month's
            // row gives the 10th to its last day, and the second month's row gives the 1st to the
            // 5th.
            debut = std::max(debut, premier);
            fin = std::min(fin, dernier);
        }
    }
    QString requeteFigure;
    const QString fonction = E->Source.Fonction.isEmpty() ? E->Source.Base : E->Source.Fonction;
    static const QRegularExpression identifiant(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name goes between quotes in the JSON text without escaping, so only a plain identifier
    // is let through; with any other name requeteFigure stays empty. The two-argument arg replaces
    // both markers in one pass, so a percent sign followed by a digit inside the request is not
    // taken for a marker.
    if (identifiant.match(fonction).hasMatch())
        requeteFigure = QStringLiteral("{\"fonction\":\"%1\",\"requete\":%2}")
                            .arg(fonction, AppliquerFixes(E->Parametres.VersJson(), E->Source.Fixes));
    TGUID magasin, client, commercial, representant, categorie, article;
    // A single store in the parameters becomes the list's store. With several, none is chosen
    // here, and a row of the "magasin" axis sets its own below.
    if (E->Parametres.Magasins.size() == 1)
        magasin = E->Parametres.Magasins.first();
    TGUID g;
    // Day and month keys do not read as GUIDs and fill nothing here; they have already acted on
    // the dates. An element has one axis, so the row sets at most one of these criteria.
    if (CleGuid(cle, g)) {
        if (axe == QLatin1String("client"))
            client = g;
        else if (axe == QLatin1String("magasin"))
            magasin = g;
        else if (axe == QLatin1String("commercial"))
            commercial = g;
        else if (axe == QLatin1String("representant"))
            representant = g;
        else if (axe == QLatin1String("categorie"))
            categorie = g;
        else if (axe == QLatin1String("article"))
            article = g;
    }
    TFormeItem *liste = Formes().ActionByClassName(ClasseListeDocumentsExpl);
    if (!liste)
        throw Exception(TexteClasseNonTrouvee(ClasseListeDocumentsExpl));
    // The lambda captures by value and uses only the locals computed above, never E, so it does
    // not depend on the element still existing when the list runs it.
    liste->execute(
        [=](TCustomInfoParams &p) {
            p.SetTypeOper(FamilleVentesExpl);
            // Only parameters of this grid class can carry the period; for another class the cast
            // gives null and the dates are not passed.
            if (auto *lp = dynamic_cast<TBasekvSqlGridInfoParams *>(&p)) {
                lp->Datedeb = debut;
                lp->DateFin = fin;
                lp->Exploration = true;
            }
            p.Setmag(magasin);
            // The store is also given to the frame when the parameters already have one; Frame()
            // may be null.
            if (IInfoParamsFrame *frame = p.Frame())
                frame->SetMag(magasin);
            p.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(client));
            p.SetChamp(QStringLiteral("commercial"), QVariant::fromValue(commercial));
            p.SetChamp(QStringLiteral("coderep"), QVariant::fromValue(representant));
            p.SetCodeCat(categorie);
            p.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(article));
            // The documents the figure counts, by its source's own rule (kinds, categories,
            // filters): the list's rows then add up to the figure.
            p.SetChamp(QStringLiteral("explorationtdb"), requeteFigure);
        },
        {}, true);
}

// Returns without a message when the row has no GUID key or its axis has no record. When there is
// one, the right is checked before the service, so a user without access sees the refusal and not
// an error about the window.
void ExplorerFiche(const TTdbElementAffiche *E, int ALigne) {
    TGUID g;
    if (!CleGuid(CleLigne(E, ALigne), g))
        return;
    const QString cible = CibleFiche(E, ALigne);
    if (cible == QLatin1String("tiers")) {
        // Suppliers and the other third parties open through the same service, but a supplier
        // needs the purchasing right and the others the sales one.
        const QString droit = AxeExploration(E) == QLatin1String("fournisseur")
                                  ? QStringLiteral("achat.fournisseurs")
                                  : QStringLiteral("vente.clients");
        if (!AutoriseExpl(droit,
                          QStringLiteral("Votre groupe d'utilisateurs n'a pas accès aux fiches des tiers.")))
            return;
        // The service is a callable that may be unset. It is tested before the call, and the
        // exception reaches the user through LancerExploration.
        const auto &fiche = ServicesDocuments().FicheClientEdit;
        if (!fiche)
            throw Exception(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche tiers")));
        fiche(g);
    } else if (cible == QLatin1String("article")) {
        if (!AutoriseExpl(
                QStringLiteral("vente.articles"),
                QStringLiteral("Votre groupe d'utilisateurs n'a pas accès aux fiches des articles.")))
            return;
        const auto &fiche = ServicesCommandes().FicheArticleEdit;
        if (!fiche)
            throw Exception(TexteFonctionnaliteEnMigration(QStringLiteral("Fiche article")));
        fiche(g);
    }
}

// ---- JSON path readers

bool JsonLireEntier(const TJsonValue *AValeur, const QString &AChemin, int &AResultat) {
    AResultat = 0;
    const TJsonValue *v = TrouverCheminExpl(AValeur, AChemin);
    if (!v)
        return false;
    if (v->is_boolean()) {
        AResultat = v->get<bool>() ? 1 : 0;
        return true;
    }
    // Tested before is_number_integer, which is also true for unsigned values: a number above the
    // signed 64-bit range would otherwise be converted to int64_t before the range test.
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<int>::max()))
            return false;
        AResultat = int(n);
        return true;
    }
    if (v->is_number_integer()) {
        const auto n = v->get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            return false;
        AResultat = int(n);
        return true;
    }
    // Text converts only when it is entirely a whole number: "42" and "-7" do, "4.0" and " 42" do
    // not, and AResultat then stays 0.
    if (v->is_string())
        return EntierTexteExpl(Json::FromStd(v->get<std::string>()), AResultat);
    return false; // null, objects, arrays, numbers written with a fraction or an exponent
}

bool JsonLireBooleen(const TJsonValue *AValeur, const QString &AChemin, bool &AResultat) {
    AResultat = false;
    const TJsonValue *v = TrouverCheminExpl(AValeur, AChemin);
    if (!v)
        return false;
    if (v->is_boolean()) {
        AResultat = v->get<bool>();
        return true;
    }
    // Any number other than zero is true, so 0.5 counts as true although JsonLireEntier refuses
    // it.
    if (v->is_number()) {
        AResultat = v->get<double>() != 0;
        return true;
    }
    if (v->is_string()) {
        const QString t = Json::FromStd(v->get<std::string>());
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            AResultat = true;
            return true;
        }
        // "false" succeeds with AResultat still false, while any other text fails with the same
        // value, so only the return value tells the two apart.
        return t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

bool JsonLireTexte(const TJsonValue *AValeur, const QString &AChemin, QString &AResultat) {
    AResultat.clear();
    const TJsonValue *v = TrouverCheminExpl(AValeur, AChemin);
    // A JSON null passes this test and gives an empty text with success, unlike in the integer and
    // Boolean readers, where it fails.
    if (!v || v->is_object() || v->is_array())
        return false;
    if (v->is_string())
        AResultat = Json::FromStd(v->get<std::string>());
    else if (!v->is_null())
        AResultat = Json::FromStd(v->dump()); // numbers and Booleans as JSON writes them
    return true;
}

bool JsonLireTableau(const TJsonValue *AValeur, const QString &AChemin, const TJsonValue *&AResultat) {
    AResultat = nullptr;
    const TJsonValue *v = TrouverCheminExpl(AValeur, AChemin);
    if (!v || !v->is_array())
        return false;
    // Points into the document, so it must not be used once that document is changed or destroyed.
    AResultat = v;
    return true;
}
