/*
 * Each operation turns one call to a tdb_… function of the dossier into records, or records into
 * the JSON it receives. Reads take columns by position, so the order of each SELECT list and the
 * indexes in the loop below it must change together. Saves go through a JSON builder and
 * EcritureIdCatalogue, which answers the id the server gives back. Writes and deletions of custom
 * sources then reload the source catalogue. Loading the code also registers an adapter through
 * which the home page gets the dashboard list and the alerts.
 */
#include "dashboards/definition/TdbCatalogue.h"

#include "dashboards/alerts/TdbAlertes.h"
#include "dashboards/engine/TdbJson.h"
#include "data/KvPgSql.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"

#include <QtCore/QRegularExpression>

namespace {

const QString CrLfCatalogue = QStringLiteral("\r\n");

// The form the dossier's functions receive ids in: upper case, no braces.
QString GuidMajusculeCatalogue(const TGUID &AId) {
    QString t = GUIDToString(AId);
    // Drops the first and last characters, the braces: 38 characters in, 36 out.
    return t.mid(1, t.size() - 2);
}

std::unique_ptr<TKvPgSql> LectureCatalogue(const QString &ASql) {
    return TKvPgSql::CreateRead(ASql, true);
}

// Runs a writing call whose single result column is a uuid.
TGUID EcritureIdCatalogue(const QString &ASql, const QString &AJson) {
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(ASql, true);
    // The SQL passed in must name its only parameter :p and cast it itself, since the JSON is
    // bound as plain text.
    q->ParamByName(QStringLiteral("p"))->SetAsString(AJson);
    q->Execute();
    // No row, or a null id, gives the empty GUID rather than an exception, so a caller that needs
    // the id has to test it.
    const TGUID id = q->RecordCount() > 0 && !q->AsIsNull(0, 0) ? q->AsUuid(0, 0) : TGUID::Empty();
    q->Close();
    return id;
}

// The home page's list of dashboards and its alerts come from here once the area is loaded.
class TAccueilTableauxTdb : public IAccueilTableaux {
public:
    // The leading :: is required here and in the next two methods: without it the name would
    // resolve to the method itself, which would call itself endlessly.
    QList<TTdbTableau> LireListeTableaux() override { return ::LireListeTableaux(); }
    QList<TTdbAlerte> LireAlertes(TTdbEtatAlertes &AEtat) override { return ::LireAlertes(AEtat); }
    int NombreCartesSignalees() override { return ::NombreCartesSignalees(); }
    void InvaliderAlertes() override { ExpirerAlertes(); }
};

// The adapter is a local static, built at the first call, so the registration below can use it
// whatever the order in which the program's globals are initialised. Its address also serves as
// its identity when it is withdrawn.
TAccueilTableauxTdb &AccueilTableauxTdb() {
    static TAccueilTableauxTdb impl;
    return impl;
}

const TInscription gInscription([] { InstallerAccueilTableaux(&AccueilTableauxTdb()); },
                                [] {
                                    // Withdraws the adapter only while it is still the one
                                    // installed; another implementation put in place since then is
                                    // left alone.
                                    if (&AccueilTableaux() == &AccueilTableauxTdb())
                                        InstallerAccueilTableaux(nullptr);
                                });

} // namespace

const QStringList &TdbDomaines() {
    static const QStringList t = {QStringLiteral("Direction"),
                                  QStringLiteral("Ventes"),
                                  QStringLiteral("Achats"),
                                  QStringLiteral("Stock"),
                                  QStringLiteral("Trésorerie"),
                                  QStringLiteral("Comptabilité"),
                                  QStringLiteral("Ressources humaines")};
    return t;
}

// Paired by position with TdbFiltreLibelles: index 3 is "familles" here and "Familles d'articles"
// there. An entry added, moved or removed in one list must be in the other too.
const QStringList &TdbFiltreCles() {
    static const QStringList t = {QStringLiteral("categories"), QStringLiteral("categoriesTiers"),
                                  QStringLiteral("commerciaux"), QStringLiteral("familles")};
    return t;
}

const QStringList &TdbFiltreLibelles() {
    static const QStringList t = {QStringLiteral("Catégories de document"),
                                  QStringLiteral("Catégories de tiers"), QStringLiteral("Commerciaux"),
                                  QStringLiteral("Familles d'articles")};
    return t;
}

QList<TGUID> TTdbVariante::Valeurs(const QString &ACle) const {
    // Stops at the first match, so if two filters carry the same key, the values of the second are
    // not seen.
    for (const TTdbFiltreVariante &f : Filtres)
        if (f.Cle.compare(ACle, Qt::CaseInsensitive) == 0)
            return f.Valeurs;
    return {};
}

// ---- dashboards

QList<TTdbTableau> LireListeTableaux() {
    std::unique_ptr<TKvPgSql> q = LectureCatalogue(
        QStringLiteral("SELECT id, code, titre, description, domaine, modele, groupes, datemodif") +
        CrLfCatalogue + QStringLiteral("  FROM public.tdb_liste()"));
    q->Execute();
    QList<TTdbTableau> r;
    for (int i = 0; i < q->RecordCount(); ++i) {
        TTdbTableau t;
        t.Id = q->AsUuid(0, i);
        t.Code = q->AsString(1, i);
        t.Titre = q->AsString(2, i);
        t.Description = q->AsString(3, i);
        t.Domaine = q->AsString(4, i);
        // A null flag counts as false, and the null test comes first so that AsBoolean is reached
        // only with a value.
        t.Modele = !q->AsIsNull(5, i) && q->AsBoolean(5, i);
        t.Groupes = q->AsString(6, i);
        r << t;
    }
    q->Close();
    return r;
}

// Unlike the list, this also fills ConfigJson and DateModif, which a later save needs; Groupes is
// not read here.
TTdbTableau LireTableau(const TGUID &AId) {
    // The stamp comes as text, so that a save can name the exact version it was made from.
    std::unique_ptr<TKvPgSql> q = LectureCatalogue(
        QStringLiteral(
            "SELECT id, code, titre, description, domaine, modele, config, datemodif::text AS datemodif") +
        CrLfCatalogue + QStringLiteral("  FROM public.tdb_lire(:id)"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    if (q->RecordCount() == 0) {
        // The query is closed before raising, as on the normal path.
        q->Close();
        throw Exception(QStringLiteral("Tableau de bord introuvable"));
    }
    TTdbTableau t;
    t.Id = q->AsUuid(0, 0);
    t.Code = q->AsString(1, 0);
    t.Titre = q->AsString(2, 0);
    t.Description = q->AsString(3, 0);
    t.Domaine = q->AsString(4, 0);
    t.Modele = !q->AsIsNull(5, 0) && q->AsBoolean(5, 0);
    // The definition is kept as raw text; it is not parsed here, so an unreadable one does not
    // prevent the dashboard from being read.
    t.ConfigJson = q->AsIsNull(6, 0) ? QString() : q->AsJsonb(6, 0);
    t.DateModif = q->AsIsNull(7, 0) ? QString() : q->AsString(7, 0);
    q->Close();
    return t;
}

// The code and title of ATableau win over those held in AConfig: both are copied into a working
// copy first, so the definition and the outer members of the JSON agree. AConfig itself is not
// changed.
QString JsonEnregistrementTableau(const TTdbTableau &ATableau, const TTdbConfig &AConfig, bool ADuplication) {
    TTdbConfig config = AConfig;
    config.Code = ATableau.Code;
    config.Titre = ATableau.Titre;
    const QString definition = EcrireConfig(config); // a newer definition raises before anything is sent
    TJsonValue o = TJsonValue::object();
    // The id decides between the two cases. With an id, the stamp read by LireTableau goes along
    // if there is one, and ADuplication has no effect; without an id, the dashboard is new and
    // "origine" is added only for a copy.
    if (!ATableau.Id.IsEmpty()) {
        o["id"] = Json::ToStd(GuidMajusculeCatalogue(ATableau.Id));
        if (!ATableau.DateModif.isEmpty())
            o["datemodif"] = Json::ToStd(ATableau.DateModif);
    } else if (ADuplication)
        o["origine"] = "duplication";
    o["code"] = Json::ToStd(ATableau.Code);
    o["titre"] = Json::ToStd(ATableau.Titre);
    o["description"] = Json::ToStd(ATableau.Description);
    o["domaine"] = Json::ToStd(ATableau.Domaine);
    // The definition is parsed again so that it is nested as a JSON object; assigning the text
    // directly would store it as one quoted string.
    o["config"] = Json::Parse(definition);
    return Json::Dump(o, -1, true);
}

TGUID EnregistrerTableau(const TTdbTableau &ATableau, const TTdbConfig &AConfig, bool ADuplication) {
    return EcritureIdCatalogue(QStringLiteral("SELECT public.tdb_enregistrer(CAST(:p AS jsonb)) AS id"),
                               JsonEnregistrementTableau(ATableau, AConfig, ADuplication));
}

void SupprimerTableau(const TGUID &AId) {
    // Opened with CreateWrite although the text is a SELECT, because the function it calls changes
    // the dossier.
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateWrite(QStringLiteral("SELECT public.tdb_supprimer(:id)"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    q->Close();
}

QList<TTdbGroupe> LireGroupesTableau(const TGUID &AId) {
    std::unique_ptr<TKvPgSql> q =
        LectureCatalogue(QStringLiteral("SELECT usergroup_id, nom, autorise") + CrLfCatalogue +
                         QStringLiteral("  FROM public.tdb_groupes(:id)"));
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    QList<TTdbGroupe> r;
    for (int i = 0; i < q->RecordCount(); ++i) {
        TTdbGroupe g;
        g.Id = q->AsUuid(0, i);
        g.Nom = q->AsString(1, i);
        g.Autorise = !q->AsIsNull(2, i) && q->AsBoolean(2, i);
        r << g;
    }
    q->Close();
    return r;
}

// Builds a PostgreSQL array literal: two groups give {A,B}, with the upper case ids in place of A
// and B, and an empty list gives {}, which is a valid array with no element.
QString TableauUuidGroupes(const QList<TGUID> &AGroupes) {
    QStringList ids;
    for (const TGUID &g : AGroupes)
        ids << GuidMajusculeCatalogue(g);
    return QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
}

void PartagerTableau(const TGUID &AId, const QList<TGUID> &AGroupes) {
    // The inner cast fixes the parameter's type as text, and the outer one has the server convert
    // that literal to uuid[].
    std::unique_ptr<TKvPgSql> q = TKvPgSql::CreateWrite(
        QStringLiteral("SELECT public.tdb_partager(:id, CAST(CAST(:groupes AS text) AS uuid[]))"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->ParamByName(QStringLiteral("groupes"))->SetAsString(TableauUuidGroupes(AGroupes));
    q->Execute();
    q->Close();
}

// ---- custom sources

void LireParametresVariante(const QString &AJson, TTdbVariante &AVariante) {
    // The three fields are reset before parsing, so a text that is not a JSON object, or one
    // without filters, leaves defaults and not the values of an earlier use of the record.
    AVariante.Ca = tcaDefaut;
    AVariante.Jours = 0;
    AVariante.Filtres.clear();
    TJsonValue p;
    if (!TdbJson::ParserObjet(AJson, p))
        return;
    AVariante.Ca = TdbCaDepuisTexte(TdbJson::Texte(p, "ca"));
    // A negative number of days is brought to 0, the value that JsonEnregistrementVariante treats
    // as not set.
    AVariante.Jours = std::max(0, TdbJson::Entier(p, "jours", 0));
    const TJsonValue *filtres = TdbJson::Membre(p, "filtres");
    if (!filtres || !filtres->is_object())
        return;
    // The anchored pattern accepts only the 8-4-4-4-12 hexadecimal form in braces, so
    // TryTextToGuid is never asked about another spelling.
    static const QRegularExpression guidStrict(QStringLiteral(
        "^\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}$"));
    for (auto it = filtres->begin(); it != filtres->end(); ++it) {
        // A filter whose value is not an array is skipped, and the others are still read.
        if (!it.value().is_array())
            continue;
        TTdbFiltreVariante f;
        f.Cle = Json::FromStd(it.key());
        for (const TJsonValue &v : it.value()) {
            QString t = TdbJson::TexteValeur(v).trimmed();
            // Ids are accepted with or without braces; the missing pair is added before the check.
            // A text with only the opening brace is left as it is and then fails the pattern.
            if (!t.startsWith(QLatin1Char('{')))
                t = QLatin1Char('{') + t + QLatin1Char('}');
            TGUID g;
            if (guidStrict.match(t).hasMatch() && TryTextToGuid(t, g))
                f.Valeurs << g;
        }
        // Ids that fail are dropped one by one, and a filter left with none is not kept, so
        // Filtres never holds an empty entry after reading.
        if (!f.Valeurs.isEmpty())
            AVariante.Filtres << f;
    }
}

QList<TTdbVariante> LireVariantes() {
    std::unique_ptr<TKvPgSql> q = LectureCatalogue(
        QStringLiteral(
            "SELECT id, code, source, source_titre, titre, domaine, domaine_effectif, description, "
            "parametres, resume, datemodif") +
        CrLfCatalogue + QStringLiteral("  FROM public.tdb_variantes()"));
    q->Execute();
    QList<TTdbVariante> r;
    for (int i = 0; i < q->RecordCount(); ++i) {
        TTdbVariante v;
        v.Id = q->AsUuid(0, i);
        v.Code = q->AsString(1, i);
        v.Source = q->AsString(2, i);
        v.SourceTitre = q->AsString(3, i);
        v.Titre = q->AsString(4, i);
        v.Domaine = q->AsString(5, i);
        // Column 6, domaine_effectif, is not read, hence the step from 5 to 7.
        v.Description = q->AsString(7, i);
        LireParametresVariante(q->AsIsNull(8, i) ? QString() : q->AsJsonb(8, i), v);
        v.Resume = q->AsString(9, i);
        r << v;
    }
    q->Close();
    return r;
}

// Reads the whole list and searches it, so each call costs a full query. When the id is absent,
// AVariante is reset to a blank record, and what the caller had in it is lost.
bool LireVariante(const TGUID &AId, TTdbVariante &AVariante) {
    for (const TTdbVariante &v : LireVariantes())
        if (v.Id == AId) {
            AVariante = v;
            return true;
        }
    AVariante = TTdbVariante();
    return false;
}

QList<TTdbChoixFiltre> LireChoixFiltres(const QString &ASource) {
    std::unique_ptr<TKvPgSql> q =
        LectureCatalogue(QStringLiteral("SELECT filtre, id, libelle") + CrLfCatalogue +
                         QStringLiteral("  FROM public.tdb_variante_choix(:source)"));
    q->ParamByName(QStringLiteral("source"))->SetAsString(ASource);
    q->Execute();
    QList<TTdbChoixFiltre> r;
    for (int i = 0; i < q->RecordCount(); ++i) {
        TTdbChoixFiltre c;
        c.Filtre = q->AsString(0, i);
        c.Id = q->AsUuid(1, i);
        c.Libelle = q->AsString(2, i);
        r << c;
    }
    q->Close();
    return r;
}

// The counterpart of LireParametresVariante: turnover kind, days and filters go under
// "parametres", the rest at the top level. SourceTitre and Resume come from the dossier and are
// not sent back.
QString JsonEnregistrementVariante(const TTdbVariante &AVariante) {
    TJsonValue o = TJsonValue::object();
    if (!AVariante.Id.IsEmpty())
        o["id"] = Json::ToStd(GuidMajusculeCatalogue(AVariante.Id));
    o["code"] = Json::ToStd(AVariante.Code);
    o["source"] = Json::ToStd(AVariante.Source);
    o["titre"] = Json::ToStd(AVariante.Titre);
    o["domaine"] = Json::ToStd(AVariante.Domaine);
    o["description"] = Json::ToStd(AVariante.Description);
    TJsonValue p = TJsonValue::object();
    // Default values are left out and come back as defaults when read: Jours = 30 writes "jours":
    // 30, while Jours = 0 writes nothing and is read as 0.
    if (AVariante.Ca != tcaDefaut)
        p["ca"] = Json::ToStd(TdbCaNoms().value(AVariante.Ca));
    if (AVariante.Jours > 0)
        p["jours"] = AVariante.Jours;
    TJsonValue filtres = TJsonValue::object();
    for (const TTdbFiltreVariante &f : AVariante.Filtres) {
        if (f.Valeurs.isEmpty())
            continue;
        TJsonValue ids = TJsonValue::array();
        for (const TGUID &g : f.Valeurs)
            ids.push_back(Json::ToStd(GuidToText(g)));
        // The key is only known at run time; the temporary string behind c_str() lives until the
        // end of this statement, which is long enough for the call but not for a pointer kept
        // beyond it.
        TdbJson::Remplacer(filtres, Json::ToStd(f.Cle).c_str(), ids);
    }
    p["filtres"] = filtres;
    o["parametres"] = p;
    return Json::Dump(o, -1, true);
}

TGUID EnregistrerVariante(const TTdbVariante &AVariante) {
    // The reload has to follow the write, or the catalogue would be read without the new or
    // changed source. A refusal by the server raises here and skips the reload.
    const TGUID id =
        EcritureIdCatalogue(QStringLiteral("SELECT public.tdb_variante_enregistrer(CAST(:p AS jsonb)) AS id"),
                            JsonEnregistrementVariante(AVariante));
    ChargerSources(true); // the catalogue lists custom sources
    return id;
}

void SupprimerVariante(const TGUID &AId) {
    std::unique_ptr<TKvPgSql> q =
        TKvPgSql::CreateWrite(QStringLiteral("SELECT public.tdb_variante_supprimer(:id)"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    q->Close();
    // Reloaded after the deletion so that the catalogue no longer offers the removed source.
    ChargerSources(true);
}
