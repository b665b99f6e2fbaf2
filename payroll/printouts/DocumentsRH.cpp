/*
 * Prints the documents of an employee's file (work attestation, work certificate, salary
 * statement, final settlement) and the staff register. TDocumentRH loads one JSON answer, checks
 * it and places its texts directly; only the certificate adds a data source, which lists the
 * contracts. TRegistrePersonnelReport keeps SQL rows and lets the report walk them with a cursor.
 * In both, the constructor loads and builds, Preparer runs the engine and Afficher shows the
 * pages. Data placed as text goes through TDrhMiseEnPage, which keeps it apart from the report's
 * own expressions.
 */
#include "payroll/printouts/DocumentsRH.h"

#include "data/KvPgJsonParams.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "kit/Kv7PrintGrid.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/JsonFull.h"
#include "platform/report/ReportBuilder.h"

#include <QtCore/QDate>

namespace {

// Positions are written in centimetres and the report takes millimetres: 18 cm becomes 180.
constexpr double DrhCm = 10;
const QColor DrhGrisEntete(232, 232, 232);
const QColor DrhGrisTitre(239, 239, 239);
// Printed wherever a piece of information is missing, so that a gap in the file shows on the
// paper.
const QString DrhTiret = QString::fromUtf8("—");
const QString DrhCrLf = QStringLiteral("\r\n");

// Looks a key up without ever failing: an absent key and a parent that is not an object both give
// a null value, so callers need not tell them from a key that is present but null. The result is a
// reference into AObjet, or to a static null, and is valid only as long as the JSON it came from.
const TJsonValue &DrhMembre(const TJsonValue &AObjet, const char *ACle) {
    static const TJsonValue rien;
    if (!AObjet.is_object())
        return rien;
    const auto it = AObjet.find(ACle);
    return it == AObjet.end() ? rien : *it;
}

// A JSON string is taken without its quotes, which dump would keep; anything else is written as
// JSON: 12 gives "12", true gives "true".
QString DrhTexteBrut(const TJsonValue &AValeur) {
    return AValeur.is_string() ? Json::FromStd(AValeur.get<std::string>()) : Json::FromStd(AValeur.dump());
}

QString DrhJJMMAAAA(const QDate &ADate) {
    return ADate.toString(QStringLiteral("dd/MM/yyyy"));
}

// Builds the objects of one report: texts placed in centimetres; every text that carries data
// goes through a report variable, printed as it stands, so that no text of the dossier is ever
// read as an expression of the report.
class TDrhMiseEnPage {
public:
    // Keeps a reference to the builder, which has to outlive this object.
    explicit TDrhMiseEnPage(TRptBuilder &ABuilder) : FBuilder(ABuilder) {}

    // Stores the text in a new variable of the report and returns the expression that prints it,
    // such as [<Texte1>]. An address that happens to contain "[net]" is thus printed with its
    // brackets instead of being evaluated.
    QString Litteral(const QString &AText) {
        const QString nom = QStringLiteral("Texte%1").arg(++FVariables);
        FBuilder.Variable(nom, AText);
        return QStringLiteral("[<%1>]").arg(nom);
    }
    // Places a text that the report itself interprets: use it for fixed wording and for
    // expressions such as [Page]. Anything that comes from the file goes through Donnee.
    TRptObjectBuilder Texte(TRptBandBuilder &ABand, const QString &AText, double l, double t, double w,
                            double h, double ASize, bool ABold, Qt::Alignment AAlign, bool AWrap = false,
                            bool ATop = false) {
        // The number in the name keeps the objects of the report distinct across its bands.
        TRptObjectBuilder o = ABand.Text(QStringLiteral("Memo%1").arg(++FObjets), AText)
                                  .At(l * DrhCm, t * DrhCm, w * DrhCm, h * DrhCm)
                                  .Font(QStringLiteral("Arial"), ASize, ABold)
                                  .Align(AAlign | (ATop ? Qt::AlignTop : Qt::AlignVCenter));
        if (AWrap)
            o.WordWrap();
        return o;
    }
    // A text of data (see Litteral).
    TRptObjectBuilder Donnee(TRptBandBuilder &ABand, const QString &AText, double l, double t, double w,
                             double h, double ASize, bool ABold, Qt::Alignment AAlign, bool AWrap = false,
                             bool ATop = false) {
        // An empty text creates no variable; the object is still placed, so its frame is drawn.
        return Texte(ABand, AText.isEmpty() ? QString() : Litteral(AText), l, t, w, h, ASize, ABold, AAlign,
                     AWrap, ATop);
    }

private:
    // The two counters make the names unique only within one instance, so a report is to be laid
    // out with a single one.
    TRptBuilder &FBuilder;
    int FVariables = 0;
    int FObjets = 0;
};

} // namespace

// ---------------------------------------------------------------------------------- readers

QString DocRH::Texte(const TJsonValue &AObjet, const char *ACle, const QString &ADefaut) {
    // Missing, null and blank all give the default, so "   " prints as a dash when the caller
    // passes one. A text that has content is returned as it is, with its outer spaces.
    const TJsonValue &v = DrhMembre(AObjet, ACle);
    if (v.is_null())
        return ADefaut;
    const QString s = DrhTexteBrut(v);
    return s.trimmed().isEmpty() ? ADefaut : s;
}

// Accepts a JSON boolean, the text "true" in any case, or 1 as number or text. Any other value
// present, "oui" for instance, means no; the default serves only for a missing or null value.
bool DocRH::OuiNon(const TJsonValue &AObjet, const char *ACle, bool ADefaut) {
    const TJsonValue &v = DrhMembre(AObjet, ACle);
    if (v.is_null())
        return ADefaut;
    if (v.is_boolean())
        return v.get<bool>();
    const QString s = DrhTexteBrut(v);
    return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1");
}

// Reads an amount sent as a number or as text, and gives 0 for whatever cannot be read, so the
// sums and formats that follow always have a usable figure.
double DocRH::Nombre(const TJsonValue &AObjet, const char *ACle) {
    const TJsonValue &v = DrhMembre(AObjet, ACle);
    if (v.is_null())
        return 0;
    if (v.is_number())
        return v.get<double>();
    QString s = DrhTexteBrut(v).trimmed();
    // The comma has to become a point before the conversion, because the C locale takes a comma as
    // a thousands separator: "1500,50" is read as 1500.5.
    const int virgule = s.indexOf(QLatin1Char(','));
    if (virgule >= 0)
        s[virgule] = QLatin1Char('.');
    bool ok = false;
    const double d = QLocale::c().toDouble(s, &ok);
    // "inf" and "nan" can pass the conversion; they are turned into 0 so that one of them does not
    // spoil a whole total.
    return ok && std::isfinite(d) ? d : 0;
}

// Rearranges by position a text that starts with yyyy-mm-dd: "2026-07-15T00:00:00" gives
// "15/07/2026", and what follows the tenth character is ignored. A shorter text, the empty one
// included, gives the dash. The characters are not checked to be a date.
QString DocRH::DateTexte(const QString &AText) {
    if (AText.size() <= 9)
        return DrhTiret;
    return AText.mid(8, 2) + QLatin1Char('/') + AText.mid(5, 2) + QLatin1Char('/') + AText.left(4);
}

// Thousands are grouped and two decimals are always written, so a zero amount shows its decimals
// too.
QString DocRH::Montant(double AValeur) {
    return FormatFloat(QStringLiteral("#,0.00"), AValeur);
}

// Needs only year and month: "2026-07" and "2026-07-01" both give "07/2026". A shorter text is
// returned unchanged.
QString DocRH::PeriodeATS(const QString &AText) {
    if (AText.size() >= 7)
        return AText.mid(5, 2) + QLatin1Char('/') + AText.left(4);
    return AText;
}

// ---------------------------------------------------------------------------------- TDocumentRH

TDocumentRH::TDocumentRH(const TGUID &AEmployeId, TTypeDocRH AType, TDateTime ADate) : FType(AType) {
    {
        // The query lives in this inner block only; once the JSON is copied out, it is released
        // before the report is built.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT rh_document_salarie(:employe, CAST(:date AS date))::text"), true);
        q->Prepare();
        q->ParamByName(QStringLiteral("employe"))->SetAsGuid(AEmployeId);
        // A date of zero or below means that none was given, and today's is used.
        q->ParamByName(QStringLiteral("date"))
            ->SetAsDate(ADate > 0 ? ADate : DateTime::FromQDate(QDate::currentDate()));
        q->Execute();
        // no row, or no document (an employee file the dossier does not have)
        if (q->RecordCount() == 0 || q->IsNull(0, 0))
            throw Exception(QString::fromUtf8("Impossible de charger les données du salarié."));
        TJsonValue json;
        bool objet = false;
        // A text that cannot be parsed and valid JSON that is not an object end in the same
        // message. Letting an array or a number through would not fail later: each lookup would
        // give its default, and a document full of dashes would be printed.
        try {
            json = Json::Parse(q->AsString(0, 0));
            objet = json.is_object();
        } catch (const EJsonError &) {
            objet = false; // the same message as any other answer that is not an object
        }
        if (!objet)
            throw Exception(QString::fromUtf8("Réponse JSON invalide pour le document salarié."));
        // Construire and ValeurContrat both read FJson, so it has to be set before the layout
        // starts.
        FJson = std::make_unique<TJsonValue>(std::move(json));
    }
    FReport = std::make_unique<TRptReport>();
    // Can still throw, when an attestation is asked for someone no longer in post; the object is
    // then never created.
    Construire();
}

TDocumentRH::~TDocumentRH() = default;

// Answers for one row of the certificate's table. A record outside the contracts, or a "contrats"
// that is not an array, gives an empty text.
QVariant TDocumentRH::ValeurContrat(const QString &AField, int ARecord) const {
    const TJsonValue &contrats = DrhMembre(*FJson, "contrats");
    if (!contrats.is_array() || ARecord < 0 || ARecord >= int(contrats.size()))
        return QString();
    const TJsonValue &c = contrats[size_t(ARecord)];
    // Field names are compared in lower case, so the case used in an expression does not matter.
    const QString f = AField.toLower();
    if (f == QLatin1String("dateentree"))
        return DocRH::DateTexte(DocRH::Texte(c, "dateentree", QString()));
    // A contract without an end date is a current one and is shown as "En cours", whereas a
    // missing start date gives the dash.
    if (f == QLatin1String("datesortie")) {
        const QString sortie = DocRH::Texte(c, "datesortie", QString());
        return sortie.isEmpty() ? QStringLiteral("En cours") : DocRH::DateTexte(sortie);
    }
    // The three plain fields carry the same name in the JSON and in the report; each falls back to
    // the dash.
    for (const char *cle : {"qualite", "categorie", "typecontrat"})
        if (f == QLatin1String(cle))
            return DocRH::Texte(c, cle, DrhTiret);
    return QString();
}

void TDocumentRH::Construire() {
    using namespace DocRH;
    // These references stay valid because FJson is not changed afterwards. A missing part is read
    // as null, and its fields then take their defaults.
    const TJsonValue &json = *FJson;
    const TJsonValue &employeur = DrhMembre(json, "employeur");
    const TJsonValue &salarie = DrhMembre(json, "salarie");
    const TJsonValue &contrat = DrhMembre(json, "contrat_actuel");

    // Checked before anything is laid out, since the attestation says that the person still works
    // there. A missing flag counts as no longer in post, so the document is refused rather than
    // printed on a doubt.
    if (FType == tdrAttestation && !OuiNon(salarie, "en_poste", false))
        throw Exception(
            QString::fromUtf8("Ce salarié n'est plus en poste à la date d'édition : utilisez « Certificat "
                              "de travail » au lieu d'une attestation de travail."));

    // Trimmed because either name may be missing, which would leave a space at one end.
    const QString nomComplet =
        (Texte(salarie, "nom", QString()) + QLatin1Char(' ') + Texte(salarie, "prenom", QString())).trimmed();
    // The hiring date is looked for in three places in turn: the employee's record, the hiring
    // date of the current contract, then that contract's start. When all three are empty,
    // DateTexte prints the dash.
    QString embauche = Texte(salarie, "date_embauche", QString());
    if (embauche.isEmpty())
        embauche = Texte(contrat, "date_embauche", QString());
    if (embauche.isEmpty())
        embauche = Texte(contrat, "dateentree", QString());
    // Worded to fit inside a sentence; the header box uses its own default.
    const QString raison = Texte(employeur, "raisonsociale", QStringLiteral("l'employeur"));

    static const struct {
        // One row per document, picked with FType as the index, so the rows have to stay in the
        // order of the TTypeDocRH values: attestation, certificate, ATS, final settlement. A null
        // gauche means that only the employer signs.
        const char *nom, *titre, *gauche, *droite;
    } genres[] = {
        {"Attestation de travail", "ATTESTATION DE TRAVAIL", nullptr,
         "La Direction / L'Employeur\r\n(Cachet et signature)"},
        {"Certificat de travail", "CERTIFICAT DE TRAVAIL", nullptr,
         "La Direction / L'Employeur\r\n(Cachet et signature)"},
        {"Attestation de travail et de salaire", "ATTESTATION DE TRAVAIL ET DE SALAIRE (ATS)", nullptr,
         "L'Employeur (Cachet et signature)"},
        {"Solde de tout compte", "REÇU POUR SOLDE DE TOUT COMPTE",
         "Le Salarié\r\nMention « Pour solde de tout compte »\r\net signature",
         "L'Employeur\r\n(Cachet et signature)"},
    };
    const auto &genre = genres[FType];

    TRptBuilder b(*FReport);
    b.Name(QString::fromUtf8(genre.nom));
    TRptPageBuilder page = b.Page(QStringLiteral("Page1")).Margins(15, 15, 15, 15);
    TDrhMiseEnPage mp(b);
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;

    // The documents of one page hold every object in one band at the top of the printable area.
    TRptBandBuilder corps = FType == tdrCertificat
                                ? page.Band(RptKind::ReportTitle, QStringLiteral("Titre"), 8.6 * DrhCm)
                                : page.Band(RptKind::ReportTitle, QStringLiteral("Document"), 26.7 * DrhCm);
    // 18 cm wide, and 26.7 cm high for the one-page documents: what A4 portrait leaves inside
    // margins of 15 mm. The certificate's band stops at 8.6 because the table of contracts follows
    // it.
    corps.Object().SetNum(QStringLiteral("Width"), 18 * DrhCm);

    // the employer header and the title
    mp.Texte(corps, QString(), 0, 0, 18, 2.7, 10, false, L).Frame(RptFrame::All);
    mp.Donnee(corps, Texte(employeur, "raisonsociale", QStringLiteral("EMPLOYEUR")), 0.3, 0.15, 17.4, 0.65,
              13, true, L, true);
    mp.Donnee(corps, Texte(employeur, "adresse", QString()), 0.3, 0.85, 17.4, 0.6, 9, false, L, true);
    // Both values are given to one arg call, which replaces the markers in a single pass: a "%2"
    // inside the first value is left alone. The longer sentences below rely on this as well.
    mp.Donnee(corps,
              QString::fromUtf8("N° Adhérent CNAS : %1     |     NIF : %2")
                  .arg(Texte(employeur, "noadherent", DrhTiret), Texte(employeur, "matfiscal", DrhTiret)),
              0.3, 1.5, 17.4, 0.5, 8, false, L, true);
    mp.Donnee(corps,
              QString::fromUtf8("RC : %1     |     Article d'imposition : %2")
                  .arg(Texte(employeur, "regcom", DrhTiret), Texte(employeur, "artimpos", DrhTiret)),
              0.3, 2.05, 17.4, 0.5, 8, false, L, true);
    // The date printed comes from the answer, not from the date asked for in the constructor.
    mp.Donnee(corps, QStringLiteral("Fait le ") + DateTexte(Texte(json, "date_edition", QString())), 11, 3.1,
              7, 0.6, 9, false, R, true);
    // Fixed wording, so it goes through Texte and needs no variable.
    mp.Texte(corps, QString::fromUtf8(genre.titre), 0, 4, 18, 1.1, 15, true, C, true)
        .Frame(RptFrame::All)
        .Fill(DrhGrisTitre);

    // Takes the band as a parameter because the certificate signs in its closing band and the
    // other documents in the main one; ATop is counted from the top of that band.
    auto signatures = [&](TRptBandBuilder &ABand, double ATop) {
        if (genre.gauche)
            mp.Texte(ABand, QString::fromUtf8(genre.gauche), 0.2, ATop, 8, 1.4, 9, true, C, true, true);
        mp.Texte(ABand, QString::fromUtf8(genre.droite), 9.8, ATop, 8, 1.4, 9, true, C, true, true);
    };

    switch (FType) {
    case tdrAttestation: {
        // The order of these pieces matters: the loop below decides by index where a blank line
        // goes.
        const QStringList morceaux{
            QString::fromUtf8("Nous soussignés, %1, attestons par la présente que :").arg(raison),
            QStringLiteral("M. / Mme %1").arg(nomComplet),
            QString::fromUtf8("Né(e) le %1 à %2")
                .arg(DateTexte(Texte(salarie, "datenais", QString())), Texte(salarie, "lieunais", DrhTiret)),
            QString::fromUtf8("Demeurant à : %1").arg(Texte(salarie, "adresse", DrhTiret)),
            QString::fromUtf8("Matricule : %1     —     N° de sécurité sociale : %2")
                .arg(Texte(salarie, "matricule", DrhTiret), Texte(salarie, "noss", DrhTiret)),
            QString::fromUtf8(
                "Est employé(e) au sein de notre entreprise depuis le %1 en qualité de %2 (catégorie : "
                "%3, contrat : %4), et continue à exercer ses fonctions à ce jour.")
                .arg(DateTexte(embauche), Texte(contrat, "qualite", DrhTiret),
                     Texte(contrat, "categorie", DrhTiret), Texte(contrat, "typecontrat", DrhTiret)),
            QString::fromUtf8(
                "La présente attestation est délivrée à l'intéressé(e), sur sa demande, pour servir et "
                "valoir ce que de droit.")};
        QString corpsTexte;
        // Pieces are separated by one line break, and a second one after 0, 4 and 5 leaves a blank
        // line: after the opening, after the identity block (pieces 1 to 4) and before the closing
        // sentence.
        for (int i = 0; i < morceaux.size(); ++i) {
            if (i > 0)
                corpsTexte += DrhCrLf;
            corpsTexte += morceaux[i];
            if (i == 0 || i == 4 || i == 5)
                corpsTexte += DrhCrLf;
        }
        // One wrapped text for the whole body, in a box that ends at 5.7 + 11.5 = 17.2, a
        // centimetre above the signatures.
        mp.Donnee(corps, corpsTexte, 0.3, 5.7, 17.4, 11.5, 11, false, L, true, true);
        signatures(corps, 18.2);
        break;
    }
    case tdrCertificat: {
        // The six values are replaced in one pass, in the order of the markers.
        mp.Donnee(corps,
                  QString::fromUtf8(
                      "Nous soussignés, %1, certifions que M. / Mme %2, né(e) le %3 à %4, immatriculé(e) "
                      "à la sécurité sociale sous le n° %5 (matricule %6), a travaillé au sein de notre "
                      "entreprise selon le détail ci-dessous :")
                      .arg(raison, nomComplet, DateTexte(Texte(salarie, "datenais", QString())),
                           Texte(salarie, "lieunais", DrhTiret), Texte(salarie, "noss", DrhTiret),
                           Texte(salarie, "matricule", DrhTiret)),
                  0.2, 5.7, 17.6, 2.5, 10, false, L, true, true);
        // Created for this document only; Preparer recognises the certificate by it.
        FCertData = std::make_unique<TRptUserDataSet>();
        // These names have to match those ValeurContrat answers to and those in the column table
        // below.
        FCertData->FieldNames = {QStringLiteral("dateentree"), QStringLiteral("datesortie"),
                                 QStringLiteral("qualite"), QStringLiteral("categorie"),
                                 QStringLiteral("typecontrat")};
        FCertData->OnFirst = [this] { FCertRecord = 0; };
        FCertData->OnNext = [this] { ++FCertRecord; };
        // Without an array of contracts the walk ends at once: the titles and the closing text are
        // printed with no line between them.
        FCertData->OnCheckEOF = [this] {
            const TJsonValue &contrats = DrhMembre(*FJson, "contrats");
            return !contrats.is_array() || FCertRecord >= int(contrats.size());
        };
        FCertData->OnGetValue = [this](const QString &AField) { return ValeurContrat(AField, FCertRecord); };
        // the column titles open every page
        TRptBandBuilder titres =
            page.Band(RptKind::PageHeader, QStringLiteral("EnteteContrats"), 0.65 * DrhCm);
        // The data set name is the one under which Preparer registers the source.
        TRptBandBuilder lignes = page.Band(RptKind::MasterData, QStringLiteral("Contrats"), 0.6 * DrhCm)
                                     .DataSet(QStringLiteral("ContratsCert"));
        const struct {
            // Left edge and width; each edge is the sum of the widths before it, and the last
            // column ends at 14.4 + 3.6 = 18.
            double l, w;
            const char *titre, *champ;
            Qt::Alignment al;
        } colonnes[] = {{0, 2.8, "Entrée", "dateentree", C},
                        {2.8, 2.8, "Sortie", "datesortie", C},
                        {5.6, 5.0, "Qualité / Poste", "qualite", L},
                        {10.6, 3.8, "Catégorie", "categorie", L},
                        {14.4, 3.6, "Contrat", "typecontrat", L}};
        for (const auto &c : colonnes) {
            mp.Texte(titres, QString::fromUtf8(c.titre), c.l, 0, c.w, 0.65, 9, true, C)
                .Frame(RptFrame::All)
                .Fill(DrhGrisEntete);
            // Goes through Texte because this is an expression to evaluate; the contract's own
            // text arrives as the value of the field, through OnGetValue.
            mp.Texte(lignes, QStringLiteral("[ContratsCert.\"%1\"]").arg(QLatin1String(c.champ)), c.l, 0, c.w,
                     0.6, 8, false, c.al)
                .Frame(RptFrame::All);
        }
        // This band comes after the last contract, so the closing text and the signature follow
        // the table however many pages it takes.
        TRptBandBuilder resume = page.Band(RptKind::ReportSummary, QStringLiteral("Resume"), 5.2 * DrhCm);
        mp.Texte(resume,
                 QString::fromUtf8(
                     "L'intéressé(e) nous quitte libre de tout engagement. Ce certificat lui est délivré "
                     "conformément à la législation du travail en vigueur pour servir et valoir ce que de "
                     "droit."),
                 0.2, 0.6, 17.6, 2.2, 10, false, L, true, true);
        signatures(resume, 3.2);
        break;
    }
    case tdrATS: {
        // Running position in the single band: each block is placed at top, then top moves past
        // it.
        double top = 5.7;
        // Each half is completed by its own arg call before the two are joined, so the markers of
        // the second line start again at %1 and nothing in the first is touched.
        mp.Donnee(corps,
                  QString::fromUtf8("Salarié : %1   |   Matricule : %2   |   N° SS : %3")
                          .arg(nomComplet.isEmpty() ? DrhTiret : nomComplet,
                               Texte(salarie, "matricule", DrhTiret), Texte(salarie, "noss", DrhTiret)) +
                      DrhCrLf +
                      QString::fromUtf8("Né(e) le : %1 à %2   |   Recruté(e) le : %3   |   Poste : %4 (%5)")
                          .arg(DateTexte(Texte(salarie, "datenais", QString())),
                               Texte(salarie, "lieunais", DrhTiret), DateTexte(embauche),
                               Texte(contrat, "qualite", DrhTiret), Texte(contrat, "categorie", DrhTiret)),
                  0, top, 18, 1.5, 9, false, L, true)
            .Frame(RptFrame::All);
        top += 1.9;
        mp.Texte(corps, QString::fromUtf8("Relevé des salaires des 12 derniers mois :"), 0, top, 18, 0.6, 10,
                 true, L, true);
        top += 0.65;
        const struct {
            // The columns fill the 18 cm: the last starts at 15.1 and is 2.9 wide.
            double l, w;
            const char *titre;
        } colonnes[] = {{0, 2.3, "Période"},          {2.3, 1.8, "Jours"},     {4.1, 2.8, "Salaire brut"},
                        {6.9, 2.8, "Base cotisable"}, {9.7, 2.6, "Ret. CNAS"}, {12.3, 2.8, "Ret. IRG"},
                        {15.1, 2.9, "Net à payer"}};
        // Draws one row of seven cells at the current position, then moves top below it, so the
        // order of the calls is the order on paper. In title mode the wording comes from colonnes
        // and ATextes may be empty; otherwise it has to hold seven texts, one per column. An
        // invalid colour means no fill.
        auto ligne = [&](const QStringList &ATextes, double AHauteur, double ASize, bool ABold, bool AEnTete,
                         const QColor &AFond) {
            for (int i = 0; i < 7; ++i) {
                TRptObjectBuilder o =
                    AEnTete ? mp.Texte(corps, QString::fromUtf8(colonnes[i].titre), colonnes[i].l, top,
                                       colonnes[i].w, AHauteur, ASize, ABold, i == 0 ? C : R)
                            : mp.Donnee(corps, ATextes[i], colonnes[i].l, top, colonnes[i].w, AHauteur, ASize,
                                        ABold, i == 0 ? C : R);
                o.Frame(RptFrame::All);
                if (AFond.isValid())
                    o.Fill(AFond);
            }
            // Captured by reference: this also moves the position used by the code after the call.
            top += AHauteur;
        };
        ligne({}, 0.65, 8, true, true, DrhGrisEntete);
        const TJsonValue &salaires = DrhMembre(json, "salaires_12m");
        double sommes[6] = {0, 0, 0, 0, 0, 0};
        // An empty or missing list prints a sentence in place of the rows; the total row still
        // follows, with zeros.
        if (salaires.is_array() && !salaires.empty()) {
            // Walks the array from its last entry to its first, so the months print in the reverse
            // of the order received. The test comes before the decrement takes effect, which keeps
            // the unsigned counter valid: 12 entries give 11 down to 0.
            for (size_t n = salaires.size(); n-- > 0;) {
                const TJsonValue &s = salaires[n];
                // Same order as the columns after the period, and as sommes; the three have to
                // change together.
                const double v[6] = {Nombre(s, "jours_travailles"),
                                     Nombre(s, "brut"),
                                     Nombre(s, "cotisable"),
                                     Nombre(s, "cnas"),
                                     Nombre(s, "irg"),
                                     Nombre(s, "net")};
                // Days are a count and take "0.##"; the five values after them are amounts.
                // Period, days and five amounts make the seven texts that ligne expects.
                QStringList textes{PeriodeATS(Texte(s, "periode", QString())),
                                   FormatFloat(QStringLiteral("0.##"), v[0])};
                for (int i = 0; i < 6; ++i) {
                    // The days, at index 0, are only added up here, since their text is already in
                    // the list.
                    sommes[i] += v[i];
                    if (i > 0)
                        textes << Montant(v[i]);
                }
                ligne(textes, 0.55, 8, false, false, QColor());
            }
        } else {
            mp.Texte(corps, QString::fromUtf8("Aucune fiche de paye enregistrée pour ce salarié."), 0, top,
                     18, 0.7, 9, false, C, true)
                .Frame(RptFrame::All);
            top += 0.7;
        }
        // Kept before the total row is drawn, because ligne moves top. With 12 months the titles
        // start at 8.25, the rows at 8.9 and the total at 15.5, so the signature stands at 17,
        // well within the 26.7 cm.
        const double totalTop = top;
        QStringList total{QStringLiteral("TOTAL"), FormatFloat(QStringLiteral("0.##"), sommes[0])};
        for (int i = 1; i < 6; ++i)
            total << Montant(sommes[i]);
        ligne(total, 0.65, 8, true, false, DrhGrisTitre);
        signatures(corps, totalTop + 1.5);
        break;
    }
    case tdrSTC: {
        // The figures of the settlement, net total included, arrive computed in the answer; this
        // code only formats them. A missing figure prints as zero.
        const TJsonValue &stc = DrhMembre(json, "stc");
        double top = 5.7;
        // Without an end date on the contract, the edition date closes the period in the sentence.
        const QString sortie = Texte(contrat, "datesortie", QString());
        mp.Donnee(
            corps,
            QString::fromUtf8(
                "Je soussigné(e), M. / Mme %1 (matricule : %2, n° SS : %3), ayant occupé le poste "
                "de %4 du %5 au %6, reconnais avoir reçu de %7 le décompte de solde de tout compte "
                "détaillé ci-dessous :")
                .arg(nomComplet, Texte(salarie, "matricule", DrhTiret), Texte(salarie, "noss", DrhTiret),
                     Texte(contrat, "qualite", DrhTiret), DateTexte(embauche),
                     DateTexte(sortie.isEmpty() ? Texte(json, "date_edition", QString()) : sortie), raison),
            0.2, top, 17.6, 2.3, 10, false, L, true, true);
        top += 2.6;
        // Label and amount share the 18 cm: 13 for the first, 5 for the second, here and on the
        // rows below.
        mp.Texte(corps, QString::fromUtf8("Élément du solde de tout compte"), 0, top, 13, 0.7, 9, true, L)
            .Frame(RptFrame::All)
            .Fill(DrhGrisEntete);
        mp.Texte(corps, QStringLiteral("Montant (DA)"), 13, top, 5, 0.7, 9, true, R)
            .Frame(RptFrame::All)
            .Fill(DrhGrisEntete);
        top += 0.7;
        // Label and amount of each row. The net has to stay last, since the loop recognises it by
        // its index. On the two deductions the minus sign is part of the text: the amount itself
        // is formatted as received.
        const QString lignes[5][2] = {
            {QString::fromUtf8(
                 "Indemnité compensatrice de congés non pris (%1 j — réf. 1/30e : %2 DA, 1/12e : %3 DA)")
                 .arg(FormatFloat(QStringLiteral("0.##"), Nombre(stc, "jours_conges_restants")),
                      Montant(Nombre(stc, "indemnite_conges_trentieme")),
                      Montant(Nombre(stc, "indemnite_conges_douzieme"))),
             Montant(Nombre(stc, "indemnite_conges"))},
            {QString::fromUtf8("Salaires nets restant dus sur fiches de paye"),
             Montant(Nombre(stc, "salaires_restant_dus"))},
            {QString::fromUtf8("Déduction : acomptes non encore imputés"),
             QStringLiteral("- ") + Montant(Nombre(stc, "acomptes_a_deduire"))},
            {QString::fromUtf8("Déduction : prêts / avances échelonnées restant dus (425)"),
             QStringLiteral("- ") + Montant(Nombre(stc, "prets_restant_dus"))},
            {QString::fromUtf8("NET ESTIMÉ POUR SOLDE DE TOUT COMPTE"),
             Montant(Nombre(stc, "total_net_stc"))}};
        for (int i = 0; i < 5; ++i) {
            // The net is set apart by a taller row, larger bold type and a grey fill.
            const bool dernier = i == 4;
            const double h = dernier ? 0.85 : 0.7;
            TRptObjectBuilder libelle =
                mp.Donnee(corps, lignes[i][0], 0, top, 13, h, dernier ? 10 : 9, dernier, L, true)
                    .Frame(RptFrame::All);
            TRptObjectBuilder montant =
                mp.Donnee(corps, lignes[i][1], 13, top, 5, h, dernier ? 11 : 9, dernier, R)
                    .Frame(RptFrame::All);
            if (dernier) {
                libelle.Fill(DrhGrisTitre);
                montant.Fill(DrhGrisTitre);
            }
            top += h;
        }
        // At this point top is 12.65: the table starts at 8.3, its titles take 0.7, four rows 0.7
        // each and the net 0.85. The note thus starts at 13.55 and the signatures at 16.05.
        top += 0.9;
        mp.Texte(corps,
                 QString::fromUtf8(
                     "Ce reçu pour solde de tout compte est établi en deux exemplaires dont un remis au "
                     "salarié. Conformément à la législation, intégrez l'indemnité compensatrice de congés "
                     "dans le dernier bulletin (bouton « Intégrer STC en paie ») afin de calculer les "
                     "cotisations CNAS et l'IRG avant signature définitive."),
                 0.2, top, 17.6, 2.2, 9, false, L, true, true);
        signatures(corps, top + 2.5);
        break;
    }
    }
}

TRptPreparedPages TDocumentRH::Preparer() {
    TRptEngine e(*FReport);
    // The certificate is the only document that reads from a data source; for the others the
    // engine has only fixed objects and variables to print.
    if (FCertData)
        e.AddDataSet(QStringLiteral("ContratsCert"), FCertData.get());
    e.PrepareReport(true);
    // Moves the pages out of the engine, which ends with this call.
    return std::move(e.Prepared());
}

void TDocumentRH::Afficher(QWidget *AOwner) {
    ApercuRapport()(Preparer(), FReport->Name, AOwner);
}

void ImprimerDocumentRH(const TGUID &AEmployeId, TTypeDocRH AType, TDateTime ADate, QWidget *AOwner) {
    // Refused before any query, with a message that tells the user what to do.
    if (AEmployeId.IsEmpty())
        throw Exception(QString::fromUtf8("Sélectionnez un salarié pour imprimer ce document."));
    // Held only for the time of the preview; an exception from the loading or from the layout goes
    // up to the caller.
    TDocumentRH document(AEmployeId, AType, ADate);
    document.Afficher(AOwner);
}

// This function and the three after it only fix the document type; the checks are all in
// ImprimerDocumentRH.
void ImprimerAttestationTravail(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner) {
    ImprimerDocumentRH(AEmployeId, tdrAttestation, ADate, AOwner);
}

void ImprimerCertificatTravail(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner) {
    ImprimerDocumentRH(AEmployeId, tdrCertificat, ADate, AOwner);
}

void ImprimerATS(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner) {
    ImprimerDocumentRH(AEmployeId, tdrATS, ADate, AOwner);
}

void ImprimerSoldeToutCompte(const TGUID &AEmployeId, TDateTime ADate, QWidget *AOwner) {
    ImprimerDocumentRH(AEmployeId, tdrSTC, ADate, AOwner);
}

// ---------------------------------------------------------------------------------- register

const QStringList &TRegistrePersonnelReport::Champs() {
    // The names the report may ask for. All are read as columns by Valeur except nom_complet,
    // which it composes from nom and prenom.
    static const QStringList champs{
        QStringLiteral("num_ordre"),   QStringLiteral("matricule"),  QStringLiteral("nom_complet"),
        QStringLiteral("sexe"),        QStringLiteral("datenais"),   QStringLiteral("lieunais"),
        QStringLiteral("nationalite"), QStringLiteral("noss"),       QStringLiteral("qualite"),
        QStringLiteral("typecontrat"), QStringLiteral("nature_mvt"), QStringLiteral("dateentree"),
        QStringLiteral("datesortie"),  QStringLiteral("motif"),      QStringLiteral("statut")};
    return champs;
}

// Loads all the rows at once and throws when there are none, before a report exists. The callbacks
// capture this, so the object must not move while the report uses it.
TRegistrePersonnelReport::TRegistrePersonnelReport(const TGUID &AEmployeurId, const QString &AEtat) {
    FPg = TKvPgSql::CreateRead(QStringLiteral("SELECT * FROM rh_registre_personnel(:param::jsonb)"), true);
    FPg->Prepare();
    // The filter is sent as one JSON parameter; an empty AEtat is replaced by "T", so the key
    // always has a value.
    auto json = TKvPgJsonParams::New();
    json->Add(QStringLiteral("employeur"), AEmployeurId)
        .Add(QStringLiteral("etat"), AEtat.isEmpty() ? QStringLiteral("T") : AEtat);
    // Keeps the text of the parameter as it was built for the query.
    FParametre = json->ToJson();
    json->ApplyTo(FPg.get(), QStringLiteral("param"));
    FPg->Execute();
    if (FPg->RecordCount() == 0)
        throw Exception(QString::fromUtf8("Aucun mouvement de personnel à imprimer pour ce filtre."));
    FReport = std::make_unique<TRptReport>();
    FData.FieldNames = Champs();
    // FRecord is moved only by the engine: back to 0 at the start of a walk, one row further at
    // each step, finished when it reaches the row count.
    FData.OnFirst = [this] { FRecord = 0; };
    FData.OnNext = [this] { ++FRecord; };
    FData.OnCheckEOF = [this] { return FRecord >= FPg->RecordCount(); };
    // Each value leaves as text, already formatted, so the cells of the register need no format of
    // their own.
    FData.OnGetValue = [this](const QString &AField) { return QVariant(Valeur(AField, FRecord)); };
    Construire();
}

TRegistrePersonnelReport::~TRegistrePersonnelReport() = default;

// Gives an empty text for a record out of range, a missing column or a null cell, so an open
// departure date simply leaves its cell blank.
QString TRegistrePersonnelReport::Valeur(const QString &AField, int ARecord) const {
    const TKvPgSql &q = *FPg;
    if (ARecord < 0 || ARecord >= q.RecordCount())
        return QString();
    auto texte = [&](const QString &ANom) {
        const int c = q.IndexName(ANom);
        return c < 0 || q.IsNull(ARecord, c) ? QString() : q.AsString(c, ARecord);
    };
    const QString f = AField.toLower();
    // Has to come before the column lookup, which would not find this name. Trimmed because one of
    // the two parts may be empty.
    if (f == QLatin1String("nom_complet"))
        return (texte(QStringLiteral("nom")) + QLatin1Char(' ') + texte(QStringLiteral("prenom"))).trimmed();
    const int c = q.IndexName(f);
    if (c < 0 || q.IsNull(ARecord, c))
        return QString();
    // Date columns are read as dates and written day first, whatever the regional settings.
    if (f == QLatin1String("datenais") || f == QLatin1String("dateentree") ||
        f == QLatin1String("datesortie"))
        return DrhJJMMAAAA(DateTime::ToQDate(q.AsDate(c, ARecord)));
    if (f == QLatin1String("num_ordre"))
        return QString::number(q.AsInt32(c, ARecord));
    return q.AsString(c, ARecord);
}

void TRegistrePersonnelReport::Construire() {
    TRptBuilder b(*FReport);
    // The footer prints the total number of pages, which is known only once all of them have been
    // laid out; hence the two passes.
    b.Name(QString::fromUtf8("Registre légal du personnel")).TwoPasses();
    TRptPageBuilder page = b.Page(QStringLiteral("Page1")).Landscape().Margins(10, 10, 10, 10);
    TDrhMiseEnPage mp(b);
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;

    TRptBandBuilder titre = page.Band(RptKind::ReportTitle, QStringLiteral("Titre"), 1.6 * DrhCm);
    // The width A4 landscape leaves between margins of 10 mm: 29.7 less 2.
    titre.Object().SetNum(QStringLiteral("Width"), 27.7 * DrhCm);
    mp.Texte(titre, QString::fromUtf8("REGISTRE LÉGAL DES ENTRÉES ET SORTIES DU PERSONNEL"), 0, 0, 19, 0.8,
             13, true, L);
    // The print date is the machine's current day; it plays no part in the selection of the rows.
    mp.Donnee(titre, QString::fromUtf8("Édité le ") + DrhJJMMAAAA(QDate::currentDate()), 19, 0, 8.7, 0.8, 9,
              false, R);
    // Taken from the first row, which exists since an empty result was refused earlier. Without
    // the column, or with a null, the title line shows the count alone.
    const int ce = FPg->IndexName(QStringLiteral("employeur"));
    const QString employeur = ce >= 0 && !FPg->IsNull(0, ce)
                                  ? QStringLiteral("|     Employeur : ") + FPg->AsString(ce, 0)
                                  : QString();
    // The count is a number and is replaced first, the name second, so a percent sign in the name
    // is never taken for a marker.
    mp.Donnee(titre,
              QString::fromUtf8("Mouvements enregistrés : %1     %2").arg(FPg->RecordCount()).arg(employeur),
              0, 0.85, 27.7, 0.6, 9, false, L);

    // the column titles open every page
    TRptBandBuilder titres = page.Band(RptKind::PageHeader, QStringLiteral("EnteteColonnes"), 0.65 * DrhCm);
    // Registre is the name under which Preparer registers the data source and the one used in the
    // cell expressions.
    TRptBandBuilder lignes = page.Band(RptKind::MasterData, QStringLiteral("Mouvements"), 0.55 * DrhCm)
                                 .DataSet(QStringLiteral("Registre"));
    const struct {
        // Only widths are given; they add up to the 27.7 cm of the page, so a column can be
        // widened only at the expense of another.
        double w;
        const char *titre, *champ;
        Qt::Alignment al;
    } colonnes[] = {{0.8, "N°", "num_ordre", C},
                    {1.6, "Matricule", "matricule", L},
                    {3.8, "Nom & Prénom", "nom_complet", L},
                    {0.8, "Sexe", "sexe", C},
                    {1.8, "Né(e) le", "datenais", C},
                    {2.0, "Lieu naiss.", "lieunais", L},
                    {1.4, "Nat.", "nationalite", L},
                    {2.4, "N° SS", "noss", L},
                    {2.8, "Poste / Qualité", "qualite", L},
                    {1.3, "Contrat", "typecontrat", C},
                    {1.4, "Nature", "nature_mvt", C},
                    {1.8, "Entrée", "dateentree", C},
                    {1.8, "Sortie", "datesortie", C},
                    {2.6, "Motif", "motif", L},
                    {1.4, "Statut", "statut", C}};
    // Left edge of the current column, the sum of the widths already placed; title and data cell
    // share it, which keeps them aligned.
    double gauche = 0;
    for (const auto &c : colonnes) {
        mp.Texte(titres, QString::fromUtf8(c.titre), gauche, 0, c.w, 0.65, 7, true, C)
            .Frame(RptFrame::All)
            .Fill(DrhGrisEntete);
        // An expression, so it goes through Texte; the movement's own text comes back through
        // OnGetValue.
        mp.Texte(lignes, QStringLiteral("[Registre.\"%1\"]").arg(QLatin1String(c.champ)), gauche, 0, c.w,
                 0.55, 7, false, c.al)
            .Frame(RptFrame::All);
        gauche += c.w;
    }
    TRptBandBuilder pied = page.Band(RptKind::PageFooter, QStringLiteral("PiedPage"), 0.6 * DrhCm);
    mp.Texte(pied, QString::fromUtf8("Registre du personnel — Loi n° 90-11 (tenu par ordre chronologique)"),
             0, 0, 18, 0.55, 7, false, L);
    // [Page] and [TotalPages] are filled in by the report, which is why this text is not passed as
    // data.
    mp.Texte(pied, QStringLiteral("Page [Page] / [TotalPages]"), 18, 0, 9.7, 0.55, 7, true, R);
}

// The engine receives the address of FData and reads the rows through it while preparing, so the
// query has to stay open until the pages are made.
TRptPreparedPages TRegistrePersonnelReport::Preparer() {
    TRptEngine e(*FReport);
    e.AddDataSet(QStringLiteral("Registre"), &FData);
    e.PrepareReport(true);
    return std::move(e.Prepared());
}

void TRegistrePersonnelReport::Afficher(QWidget *AOwner) {
    ApercuRapport()(Preparer(), FReport->Name, AOwner);
}

void ImprimerRegistrePersonnel(const TGUID &AEmployeurId, const QString &AEtat, QWidget *AOwner) {
    // No check on the employer here: the id goes into the filter as it is, and an empty result is
    // reported by the constructor.
    TRegistrePersonnelReport registre(AEmployeurId, AEtat);
    registre.Afficher(AOwner);
}
