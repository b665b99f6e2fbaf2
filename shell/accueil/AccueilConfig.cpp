/*
 * Turns the home page configuration into JSON and back, and reads and writes it in the user
 * group's row. Reading starts from the built-in default and lays the stored text over it with
 * Appliquer; saving goes the other way and stores only what differs from that default. Sizes and
 * colours left unset on a tile fall back to those of its section. ResoudreCouleur turns a colour
 * name or a hexadecimal code into the three colours used for drawing.
 */
#include "shell/accueil/AccueilConfig.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "platform/ErrorSink.h"
#include "platform/JsonFull.h"

namespace {

const char *const TexteIllisible = "Configuration de l'accueil illisible : un objet JSON est attendu";

struct TNomTaille {
    TAccueilTaille Taille;
    const char *Nom;
};
// Serves both directions, text to size and size to text. atDefaut has no entry: unknown text
// becomes atDefaut, and atDefaut gives an empty name.
const TNomTaille NomsTailles[] = {
    {atPetite, "petite"}, {atNormale, "normale"}, {atLarge, "large"}, {atTresLarge, "tres-large"}};

// A missing key and a value of another type both give an empty string, so one badly typed field
// does not reject the whole configuration.
QString Chaine(const TJsonValue &AObjet, const char *ACle) {
    auto it = AObjet.find(ACle);
    return it != AObjet.end() && it->is_string() ? Json::FromStd(it->get<std::string>()) : QString();
}

// A tile element: a plain string or an object with "id"; nullopt-like empty Id when dropped.
TAccueilTuile TuileDepuisJson(const TJsonValue &AElement) {
    TAccueilTuile t;
    if (AElement.is_string()) {
        // The short form carries the id alone; size and colour keep their initial values.
        t.Id = Json::FromStd(AElement.get<std::string>()).trimmed();
    } else if (AElement.is_object()) {
        t.Id = Chaine(AElement, "id").trimmed();
        t.Taille = TailleDepuisTexte(Chaine(AElement, "taille"));
        t.Couleur = Chaine(AElement, "couleur").trimmed();
    }
    return t;
}

TAccueilSection SectionDepuisJson(const TJsonValue &AObjet) {
    TAccueilSection s;
    s.Titre = Chaine(AObjet, "titre").trimmed();
    auto type = AObjet.find("type");
    // Lower case matters here, because EstWidget compares exactly: " Recents " becomes "recents"
    // and is recognised. A missing type, or one that is not a string, means "actions".
    s.TypeSection = type != AObjet.end() && type->is_string()
                        ? Json::FromStd(type->get<std::string>()).trimmed().toLower()
                        : QStringLiteral("actions");
    s.Taille = TailleDepuisTexte(Chaine(AObjet, "taille"));
    s.Couleur = Chaine(AObjet, "couleur").trimmed();
    auto max = AObjet.find("max");
    // Clamped to 0..50: 80 becomes 50 and -3 becomes 0. SectionsVersJson does not write 0, so it
    // stands for no limit given.
    if (max != AObjet.end() && max->is_number())
        s.Max = qBound(0, Json::GetInt(AObjet, QStringLiteral("max")), 50);
    s.Liste = Chaine(AObjet, "liste").trimmed();
    auto ids = AObjet.find("ids");
    if (ids != AObjet.end() && ids->is_array())
        for (const TJsonValue &e : *ids) {
            TAccueilTuile t = TuileDepuisJson(e);
            // An element without an id is dropped, whether it is of the wrong type or its id is
            // blank. Repeated ids are kept.
            if (!t.Id.isEmpty())
                s.Tuiles.append(t);
        }
    return s;
}

TJsonValue TuileVersJson(const TAccueilTuile &ATuile) {
    // A tile with nothing of its own is written as a plain string, "vente.clients"; with a size it
    // becomes an object such as {"id": "vente.clients", "taille": "large"}. TuileDepuisJson reads
    // both forms.
    if (ATuile.Taille == atDefaut && ATuile.Couleur.isEmpty())
        return Json::ToStd(ATuile.Id);
    TJsonValue o = TJsonValue::object();
    o["id"] = Json::ToStd(ATuile.Id);
    if (ATuile.Taille != atDefaut)
        o["taille"] = Json::ToStd(NomTaille(ATuile.Taille));
    if (!ATuile.Couleur.isEmpty())
        o["couleur"] = Json::ToStd(ATuile.Couleur);
    return o;
}

// Fields at their default are left out, so sections with the same content give the same JSON.
// DifferencesJson depends on this when it compares two lists.
TJsonValue SectionsVersJson(const QList<TAccueilSection> &ASections) {
    TJsonValue a = TJsonValue::array();
    for (const TAccueilSection &s : ASections) {
        TJsonValue o = TJsonValue::object();
        o["titre"] = Json::ToStd(s.Titre);
        // An empty type is written as "actions", the type SectionDepuisJson assumes when the key
        // is missing.
        o["type"] = Json::ToStd(s.TypeSection.isEmpty() ? QStringLiteral("actions") : s.TypeSection);
        if (s.Taille != atDefaut)
            o["taille"] = Json::ToStd(NomTaille(s.Taille));
        if (!s.Couleur.isEmpty())
            o["couleur"] = Json::ToStd(s.Couleur);
        if (s.Max > 0)
            o["max"] = s.Max;
        if (!s.Liste.isEmpty())
            o["liste"] = Json::ToStd(s.Liste);
        // An actions section without tiles still writes an empty "ids" array; only a widget
        // section without tiles leaves the key out.
        if (!(s.EstWidget() && s.Tuiles.isEmpty())) {
            TJsonValue ids = TJsonValue::array();
            for (const TAccueilTuile &t : s.Tuiles)
                ids.push_back(TuileVersJson(t));
            o["ids"] = std::move(ids);
        }
        a.push_back(std::move(o));
    }
    return a;
}

// Moves each channel 84 % of the way to 255, in whole numbers. For 0x2E75B6: 46 gains 175 and
// gives 221, 117 gains 115 and gives 232, 182 gains 61 and gives 243, so the result is 0xDDE8F3. A
// channel cannot pass 255, so nothing spills into its neighbour.
uint32_t Eclaircir(uint32_t ACouleur) {
    uint32_t r = 0;
    for (int decalage : {16, 8, 0}) {
        const uint32_t c = (ACouleur >> decalage) & 0xFF;
        r |= (c + (255 - c) * 84 / 100) << decalage;
    }
    return r;
}

} // namespace

// Case and outer spaces do not count. Text that is not in the table is no error: it gives
// atDefaut, and the tile or section then inherits its size.
TAccueilTaille TailleDepuisTexte(const QString &ATexte) {
    const QString t = ATexte.trimmed().toLower();
    for (const TNomTaille &n : NomsTailles)
        if (t == QLatin1String(n.Nom))
            return n.Taille;
    return atDefaut;
}

QString NomTaille(TAccueilTaille ATaille) {
    for (const TNomTaille &n : NomsTailles)
        if (n.Taille == ATaille)
            return QString::fromLatin1(n.Nom);
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Sections

void TAccueilSection::Nouvelle(const QString &ATitre, const QString &ATypeSection) {
    // Every field set here goes back to a neutral value, so a section object can be reused without
    // carrying over old tiles or colours.
    Titre = ATitre;
    TypeSection = ATypeSection;
    Taille = atDefaut;
    Couleur.clear();
    Tuiles.clear();
    Max = 0;
    Liste.clear();
}

bool TAccueilSection::EstWidget() const {
    return TypeSection == QLatin1String("recents") || TypeSection == QLatin1String("favoris") ||
           TypeSection == QLatin1String("atraiter");
}

// Type and list together identify a widget; title, size and colour do not count. The two default
// "atraiter" sections differ only by their list in this sense.
bool TAccueilSection::MemeWidget(const TAccueilSection &AAutre) const {
    return TypeSection.compare(AAutre.TypeSection, Qt::CaseInsensitive) == 0 &&
           Liste.compare(AAutre.Liste, Qt::CaseInsensitive) == 0;
}

// The tile's size comes first, then the section's, then atNormale, so the caller does not get
// atDefaut back.
TAccueilTaille TAccueilSection::TailleTuile(const TAccueilTuile &ATuile) const {
    if (ATuile.Taille != atDefaut)
        return ATuile.Taille;
    return Taille != atDefaut ? Taille : atNormale;
}

// The result is empty when neither the tile nor the section has a colour; ResoudreCouleur then
// returns false.
QString TAccueilSection::CouleurTuile(const TAccueilTuile &ATuile) const {
    return ATuile.Couleur.isEmpty() ? Couleur : ATuile.Couleur;
}

TAccueilSection SectionActions(const QString &ATitre, const QString &ACouleur, const QStringList &AIds) {
    TAccueilSection s;
    s.Nouvelle(ATitre, QStringLiteral("actions"));
    s.Couleur = ACouleur;
    for (const QString &id : AIds)
        s.Tuiles.append(TAccueilTuile{id, atDefaut, QString()});
    // The ids are taken as given, without checking that an action exists for them.
    return s;
}

TAccueilSection SectionWidget(const QString &ATitre, const QString &ATypeSection, const QString &AListe) {
    TAccueilSection s;
    s.Nouvelle(ATitre, ATypeSection);
    s.Liste = AListe;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Configuration

TAccueilConfig TAccueilConfig::ParDefaut() {
    TAccueilConfig c;
    auto ids = [](std::initializer_list<const char *> AIds) {
        QStringList l;
        for (const char *id : AIds)
            l << QString::fromLatin1(id);
        return l;
    };
    auto U = [](const char *s) { return QString::fromUtf8(s); };
    // Also the base that group configurations are stored against: a change to this list reaches
    // each group that has no "sections" of its own stored, and leaves the others as they are.
    c.Sections = {
        SectionActions(U("Ventes"), U("bleu"),
                       ids({"vente.documents", "vente.clients", "vente.articles", "vente.reglements-clients",
                            "vente.comptes-clients", "vente.echeanciers"})),
        SectionActions(U("Achats"), U("orange"),
                       ids({"achat.documents", "achat.fournisseurs", "achat.reglements-fournisseurs",
                            "achat.comptes-fournisseurs"})),
        SectionActions(U("Stock"), U("vert"), ids({"stock.etat", "stock.ajustements", "stock.cessions"})),
        SectionActions(U("Trésorerie"), U("turquoise"),
                       ids({"tresorerie.tresor", "tresorerie.operation-caisse", "tresorerie.operation-banque",
                            "tresorerie.effets"})),
        SectionActions(U("Comptabilité"), U("violet"),
                       ids({"comptabilite.consulter", "comptabilite.journaux", "comptabilite.grand-livre",
                            "comptabilite.lettrer"})),
        SectionActions(
            U("Personnel"), U("jaune"),
            ids({"charges.employes", "charges.pointage", "charges.conges", "charges.paie-preparation"})),
        SectionActions(U("Rapports"), U("gris"), ids({"rapports.choix", "rapports.choix-liste"})),
        SectionWidget(U("Récents"), U("recents"), QString()),
        SectionWidget(U("Favoris"), U("favoris"), QString()),
        SectionWidget(U("Échéances clients à traiter"), U("atraiter"), U("echeances-clients")),
        SectionWidget(U("Échéances fournisseurs à traiter"), U("atraiter"), U("echeances-fournisseurs")),
    };
    return c;
}

// Lays AJson over the current values. A key that is missing or has the wrong type leaves its field
// alone, so a partial text such as the one from DifferencesJson is enough. The two refusals below
// come before the first assignment.
void TAccueilConfig::Appliquer(const QString &AJson, TAccueilOrigine AOrigine) {
    const QString texte = AJson.trimmed();
    // Nothing stored means nothing to apply, and Origine keeps its value too.
    if (texte.isEmpty())
        return;
    TJsonValue doc;
    try {
        doc = Json::Parse(texte);
    } catch (const EJsonError &) {
        // the parser's own position text says nothing to the user: one message for any bad text
        throw EAccueilConfig(QString::fromUtf8(TexteIllisible));
    }
    if (!doc.is_object())
        throw EAccueilConfig(QString::fromUtf8(TexteIllisible));
    if (auto it = doc.find("version"); it != doc.end() && it->is_number())
        Version = Json::GetInt(doc, QStringLiteral("version"));
    if (auto it = doc.find("ouvrirAuDemarrage"); it != doc.end() && it->is_boolean())
        OuvrirAuDemarrage = it->get<bool>();
    if (auto it = doc.find("interfaceComplete"); it != doc.end() && it->is_boolean())
        InterfaceComplete = it->get<bool>();
    if (auto it = doc.find("message"); it != doc.end() && it->is_string())
        Message = Json::FromStd(it->get<std::string>()).trimmed();
    if (auto it = doc.find("sections"); it != doc.end() && it->is_array()) {
        QList<TAccueilSection> sections;
        for (const TJsonValue &e : *it)
            if (e.is_object())
                sections.append(SectionDepuisJson(e));
        // The list is replaced as a whole, not merged: an empty "sections" array gives a page
        // without sections. Elements that are not objects are skipped.
        Sections = sections;
    }
    // Set last, once the text has been applied.
    Origine = AOrigine;
}

QString TAccueilConfig::VersJson() const {
    TJsonValue o = TJsonValue::object();
    // The format written here is version 1, whatever version was read into the object.
    o["version"] = 1;
    o["ouvrirAuDemarrage"] = OuvrirAuDemarrage;
    o["interfaceComplete"] = InterfaceComplete;
    if (!Message.isEmpty())
        o["message"] = Json::ToStd(Message);
    o["sections"] = SectionsVersJson(Sections);
    return Json::Dump(o);
}

QString TAccueilConfig::DifferencesJson(const TAccueilConfig &ABase, bool AAvecMessage) const {
    TJsonValue o = TJsonValue::object();
    if (OuvrirAuDemarrage != ABase.OuvrirAuDemarrage)
        o["ouvrirAuDemarrage"] = OuvrirAuDemarrage;
    if (InterfaceComplete != ABase.InterfaceComplete)
        o["interfaceComplete"] = InterfaceComplete;
    // AAvecMessage lets the caller leave the message out; a changed message is then not reported
    // as a difference.
    if (AAvecMessage && Message != ABase.Message)
        o["message"] = Json::ToStd(Message);
    const TJsonValue sections = SectionsVersJson(Sections);
    // Compared as written JSON, so only what would be stored counts. One changed tile stores the
    // complete list of sections, which matches the replacement in Appliquer.
    if (Json::Dump(sections) != Json::Dump(SectionsVersJson(ABase.Sections)))
        o["sections"] = sections;
    // Tested before the version is added, because the version alone would make the object
    // non-empty and hide that nothing differs.
    if (o.empty())
        return QString();
    o["version"] = 1;
    return Json::Dump(o);
}

// ---------------------------------------------------------------------------------------------
// Palette

const QList<TAccueilTeinte> &Teintes() {
    // Names are in lower case because ResoudreCouleur lowers its input before comparing. Each
    // value is the border colour; the background is computed from it.
    static const QList<TAccueilTeinte> teintes = {
        {QStringLiteral("bleu"), 0x2E75B6},   {QStringLiteral("vert"), 0x388E3C},
        {QStringLiteral("orange"), 0xE67E22}, {QStringLiteral("rouge"), 0xC62828},
        {QStringLiteral("violet"), 0x7B1FA2}, {QStringLiteral("turquoise"), 0x00897B},
        {QStringLiteral("jaune"), 0xBF9000},  {QStringLiteral("gris"), 0x757575},
    };
    return teintes;
}

QStringList NomsTeintes() {
    QStringList noms;
    for (const TAccueilTeinte &t : Teintes())
        noms << t.Nom;
    return noms;
}

// Accepts a palette name or "#" with six hexadecimal digits, in either case. When it returns false
// the three output values are untouched, so the caller's own colours stay in place.
bool ResoudreCouleur(const QString &ANom, uint32_t &AFond, uint32_t &ABord, uint32_t &ATexte) {
    const QString nom = ANom.trimmed().toLower();
    if (nom.isEmpty())
        return false;
    uint32_t couleur = 0;
    bool trouvee = false;
    if (nom.size() == 7 && nom.startsWith(QLatin1Char('#'))) {
        const QStringView chiffres = QStringView(nom).mid(1);
        trouvee = true;
        // The digits are checked one by one because toUInt in base 16 also takes a "0x" prefix:
        // "#0x12ab" has the right length and must still be refused.
        for (QChar c : chiffres)
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                  (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
                trouvee = false;
        if (trouvee)
            couleur = chiffres.toUInt(nullptr, 16);
    } else {
        for (const TAccueilTeinte &t : Teintes())
            if (t.Nom == nom) {
                couleur = t.Bord;
                trouvee = true;
            }
    }
    if (!trouvee)
        return false;
    ABord = couleur;
    // After lightening, each channel of the background lies between 214 and 255, so the one dark
    // text colour below stays readable on any choice.
    AFond = Eclaircir(couleur);
    ATexte = 0x202020;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Statements

TAccueilConfig LireAccueilUtilisateur() {
    // The default page is the answer whenever something goes wrong: a database error or an
    // unreadable text is logged, not thrown, so a bad configuration does not stop the opening of a
    // dossier.
    TAccueilConfig c = TAccueilConfig::ParDefaut();
    QString texte;
    try {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT groupe FROM public.accueil_lire()"), true);
        q->Execute();
        // With no row or a NULL value the text stays empty, and Appliquer then leaves the default
        // page unchanged.
        if (!q->Eof() && !q->AsIsNull(QStringLiteral("groupe")))
            texte = q->AsJsonb(QStringLiteral("groupe"));
        q->Close();
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Lecture de la configuration de l'accueil"));
        return c;
    }
    try {
        c.Appliquer(texte, aoGroupe);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Configuration de l'accueil du groupe"));
        // A fresh default is returned instead of c, which may already hold part of the stored
        // text.
        return TAccueilConfig::ParDefaut();
    }
    return c;
}

// Unlike LireAccueilUtilisateur, this lets a database error reach the caller; only a bad
// configuration text is logged and replaced by the default. ANom stays empty when the group does
// not exist.
TAccueilConfig LireAccueilGroupe(const TGUID &AGroupe, QString &ANom) {
    TAccueilConfig c = TAccueilConfig::ParDefaut();
    ANom.clear();
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT nom, accueil FROM public.usergroups WHERE id = :id"),
                                  true);
    q->ParamByName(QStringLiteral("id"))->SetUUID(AGroupe);
    q->Execute();
    QString texte;
    if (!q->Eof()) {
        ANom = q->AsString(QStringLiteral("nom"));
        if (!q->AsIsNull(QStringLiteral("accueil")))
            texte = q->AsJsonb(QStringLiteral("accueil"));
    }
    q->Close();
    try {
        c.Appliquer(texte, aoGroupe);
    } catch (const std::exception &e) {
        ErrorSink::Journaliser(e, QStringLiteral("Configuration de l'accueil du groupe ") + ANom);
        return TAccueilConfig::ParDefaut();
    }
    return c;
}

void EnregistrerAccueilGroupe(const TGUID &AGroupe, const TAccueilConfig &AConfig) {
    // The base must be the same ParDefaut that LireAccueilGroupe starts from, or the stored
    // differences would be laid over something else on the next read.
    EcrireAccueilGroupe(AGroupe, AConfig.DifferencesJson(TAccueilConfig::ParDefaut(), true));
}

void EcrireAccueilGroupe(const TGUID &AGroupe, const QString &ATexte) {
    // Refused before the statement is prepared: an update for an empty id would not name a group.
    if (AGroupe.IsEmpty())
        throw EAccueilConfig(QStringLiteral("Groupe d'utilisateurs non indiqué"));
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral("UPDATE public.usergroups SET accueil = NULLIF(:config, '')::jsonb, "
                       "datemodif = CURRENT_TIMESTAMP WHERE id = :id"),
        true);
    // The text is not checked here; the cast to jsonb in the statement makes the database refuse
    // malformed JSON.
    q->ParamByName(QStringLiteral("config"))->SetAsString(ATexte);
    q->ParamByName(QStringLiteral("id"))->SetUUID(AGroupe);
    q->Execute();
    q->Close();
}

// Sorted by name in the query, which is why ConfigurerAccueilsGroupes can propose the first
// element as its default.
QList<TAccueilGroupe> ListerGroupesAccueil() {
    QList<TAccueilGroupe> groupes;
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT id, nom FROM public.usergroups ORDER BY nom"), true);
    q->Execute();
    while (!q->Eof()) {
        groupes.append({q->AsUuid(QStringLiteral("id")), q->AsString(QStringLiteral("nom")).trimmed()});
        q->Next();
    }
    q->Close();
    return groupes;
}
