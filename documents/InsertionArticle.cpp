// Putting an article on a line (duplicate and replacement questions, the article with its brand,
// supplier and price-list prices, the price by list type, VAT, discount, packing, stock and
// quantity) and building lines from the lines of source documents.

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/Exception.h"
#include "platform/prompts/Prompts.h"

#include <cmath>

namespace {

// The brand price is the document's third party's own price when it has one, else the price for
// every third party: a price negotiated by another client is never taken.
const QString kArticle = QStringLiteral(
    "select A.id as CODEART, A.codecat_id as CODECAT, A.TYPEX, CA.id as CATART, CA.CATEGORIE as CATARTICLE, "
    "A.CODEARTICLE, A.CODEABARRE, A.CODEABARRE2, A.CODEABARRE3,\r\n"
    "       A.CODEABARRE4, A.REFERENCE, A.DESIGNATION, A.UNITE, A.CODEDOUANE, A.QUTCARTON, A.RAYONNAGE, "
    "A.TVAACHAT, A.TVAVENTE, A.TAXE, A.RUBRIQUE, A.POIDS,\r\n"
    "       A.VOLUME, A.TAXEPOIDS, A.TAXEVOLUME, A.TAXEUNIP, A.TAXEUNIQ, A.LONGUEUR, A.LARGEUR, A.HAUTEUR, "
    "A.FABRICANT, A.QUTSACHET, A.QUTPALETTE, A.QUTGRATUITE, A.INVENTORIE,\r\n"
    "       A.QUTMAX, A.PUAREF, A.PUAREFDEVISE, A.codetvavente_id as CODETVAVENTE, A.codetvaachat_id as "
    "CODETVAACHAT, LM.PRIX as PRIXMARK, AF.DESIGNATION AS DESFOUR, AF.REFERENCE as REFFOUR, AF.PUACHAT as "
    "PUAFOUR,\r\n"
    "       (select lp.PRIX from LISTPRIX lp where lp.codecat_id = :CATPRIX and lp.codeart_id = A.id and "
    "lp.DATEPRIX <= current_timestamp order by lp.codecat_id desc, lp.codeart_id desc, lp.DATEPRIX desc "
    "LIMIT "
    "1) as TARIF,\r\n"
    "       AD.NOM as DEPOT, (select cp.CATEGORIE from CATPRIX cp where cp.id = :CATPRIX) as CATPRIX\r\n"
    "from ARTICLE A\r\n"
    "join CATARTICLE CA on CA.id = A.codecat_id\r\n"
    "left join lateral (select LM.PRIX from LIEN_MARQUE LM where LM.codeart_id = A.id and\r\n"
    "      LM.codemar_id IS NOT DISTINCT FROM :MARK and\r\n"
    "      (LM.codecli_id = :CODECLIENT OR LM.codecli_id IS NULL)\r\n"
    "      order by LM.codecli_id nulls last LIMIT 1) LM on true\r\n"
    "left join ARTFOUR AF on AF.codeart_id = A.id and\r\n"
    "      AF.codecli_id = :CODECLI\r\n"
    "left join ARTDEPOT AD on AD.id = A.codeartdepot_id\r\n"
    "where A.id = :CODEART\r\n");

// The aliases matter: AddArticlesFromDoc reads these columns by name, so CODELOT, CODETVA,
// CODEMARK and the others must keep the spelling used there. Rows come in the order of NORDRE then
// NORDREDUP, and the new lines are created in that same order.
const QString kLignesSource = QStringLiteral(
    "select LF.id as CODE, LF.codeart_id as CODEART, LF.codemark_id as CODEMARK, LF.codefactartcompos_id as "
    "CODEFACTARTCOMPOS,\r\n"
    "       LF.codeartcompos_id as CODEARTCOMPOS, LF.COMPQUANTUNITE, LF.COMPQUANTCARTON, LF.COMPQUTCARTON, "
    "LF.COMPLARGEUR,\r\n"
    "       LF.COMPLONGUEUR, LF.COMPHAUTEUR, LF.COMPNOMBRE, LF.COMPQUANTITE, LF.COMPTAUX, LF.COMPCOEFF, "
    "LF.COMPTYPE, LF.COMPAUTO, LF.TYPEX,\r\n"
    "       LF.codecatprix_id as CODECATPRIX, LF.mag_id as MAG, LF.magdest_id as MAGDEST, LF.QUANTUNITE, "
    "LF.QUANTCARTON, LF.QUANTSACHET,\r\n"
    "       LF.QUANTPALETTE, LF.QUANTGRATUITE, LF.QUTGRATUITE, LF.QUANTITE, LF.LARGEUR, LF.LONGUEUR, "
    "LF.HAUTEUR, "
    "LF.NOMBRE, LF.QUANTFACT,\r\n"
    "       LF.QUANTRECU, LF.QUANTAVAR, LF.QUANTCONF, LF.QUANTEST, LF.QUNTCOMM, LF.QUNTLIVREE, LF.QUNTREST, "
    "LF.COMMISVAL, LF.QUTCARTON,\r\n"
    "       LF.QUTSACHET, LF.QUTPALETTE, LF.PRIXUHT, LF.REMISE, LF.REMISEQUT, LF.TVA, LF.codetva_id as "
    "CODETVA, "
    "LF.TAXE, LF.PUADEVISE, LF.CUADINAR, LF.DATEPUACHAT,\r\n"
    "       LF.DERDATESORT, LF.STOCKSECURITE, LF.INVENTAIRE, LF.LIBELLE, LF.INFO1, LF.INFO2, LF.INFO3, "
    "LF.NUMSERIE, LF.DATESAISIE,\r\n"
    "       LF.lot_id as CODELOT, LF.TAXEUNIP, LF.TAXEUNIQ, LF.POIDS, LF.VOLUME, LF.TAXEPOIDS, "
    "LF.TAXEVOLUME, "
    "LF.NUMDOC, LF.IDXI, LF.IDXF,\r\n"
    "       LF.NOIDX, LF.DATEENTREE, LF.DATESORTIE, LF.POIDSVIDE, LF.POIDSCHARGE, LF.COMMISTAUX, "
    "LF.NUMINVENT, "
    "LF.QUTMAX, LF.CLIARTPAYREM,\r\n"
    "       LF.ARTCLIREMISE, LF.MONTANTHT, LF.REFFOUR, LF.DESFOUR, LF.PUAFOUR\r\n"
    "from V_LISTFACTURE_COMPLETE LF\r\n"
    "where LF.codefact_id = :CODE and\r\n"
    "      LF.TYPEX = :TYPEX\r\n"
    "order by LF.NORDRE, LF.NORDREDUP\r\n");

// Callers use the result at once without testing it, so each name passed here must be a field of
// the dataset.
TField *Champ(const TDataSet &ADs, const char *ANom) {
    return ADs.FieldByName(QString::fromLatin1(ANom));
}

TGUID Guid(const TDataSet &ADs, const char *ANom) {
    return Champ(ADs, ANom)->AsGuid();
}

// Copies one column of a statement's row into a field, by the field's type; NULL clears it.
void Copier(TField *AField, const TKvPgSql &AQ, const QString &AColonne) {
    // The column is looked up by name, so the statement must return it under exactly that name or
    // alias.
    const int col = AQ.IndexByName(AColonne);
    if (AQ.AsIsNull(col)) {
        AField->Clear();
        return;
    }
    // The type of the receiving field decides how the column is read, not the type of the column
    // in the statement. A field of a kind not listed here is filled as text.
    switch (FieldKindOf(AField->DataType())) {
    case TFieldKind::Integer:
        AField->SetAsInteger(AQ.AsInt32(col));
        break;
    case TFieldKind::Large:
        AField->SetAsLargeInt(AQ.AsInt64(col));
        break;
    case TFieldKind::Boolean:
        AField->SetAsBoolean(AQ.AsBoolean(col));
        break;
    case TFieldKind::Float:
        AField->SetAsFloat(AQ.AsFloat64(col));
        break;
    case TFieldKind::Date:
    case TFieldKind::DateTime:
    case TFieldKind::Time:
        AField->SetAsDateTime(AQ.AsDateTime(col));
        break;
    case TFieldKind::Guid:
        AField->SetAsGuid(AQ.AsUuid(col));
        break;
    default:
        AField->SetAsString(AQ.AsString(col));
        break;
    }
}

// The first of the values that is greater than 0, else AAutre.
double PremierPositif(std::initializer_list<double> AValeurs, double AAutre) {
    // Zero and negative values count as no price: {0, 12.5, 11} gives 12.5, and {0, 0} gives
    // AAutre. The order of the list is therefore the order of preference.
    for (double v : AValeurs)
        if (v > 0)
            return v;
    return AAutre;
}

// List types whose lines take the brand price or the tariff in InsertOrUpdateArt. Negative types
// are not among them and go through the later branches there.
bool ListeVente(int32_t t) {
    switch (t) {
    case 1:
    case 2:
    case 6:
    case 21:
    case 22:
    case 26:
    case 29:
    case 32:
        return true;
    default:
        return false;
    }
}

// Restores a value when the scope ends, also after an error.
template <class T> class TRestaurer {
public:
    // Holds a reference to the variable and a copy of its value at construction, so the variable
    // must outlive this object.
    explicit TRestaurer(T &AValeur) : FValeur(AValeur), FAncienne(AValeur) {}
    ~TRestaurer() { FValeur = FAncienne; }
    // Copying is forbidden because each copy would write the old value back at its own end of
    // scope.
    TRestaurer(const TRestaurer &) = delete;
    TRestaurer &operator=(const TRestaurer &) = delete;

private:
    T &FValeur;
    T FAncienne;
};

} // namespace

// Works in stages: look for a duplicate, settle the replacement of the current line, read the
// article, number and open the line, then fill it. False means that the id was empty or the user
// declined; the line is then left unfilled. There is no Post here, so the caller may go on writing
// to the line, as AddArticlesFromDoc does before posting it.
bool TKvModuleListFacture::InsertOrUpdateArt(const TGUID &Acodeart, const TGUID &acodeMark,
                                             const TGUID &AcodeLot, double AQuantite, bool flgAppend,
                                             bool allowDuplicate) {
    if (Acodeart.IsEmpty())
        return false;
    TKvPgDataSet &ds = *Flistfacture;

    // The first line of the same article, brand, lot and composition.
    const auto chercherDoublon = [&](int32_t &ANordre, QString &ACode, QString &ADesignation) {
        // Reset at each search, so that a second search without a match cannot leave the number
        // found by the first.
        ANordre = -1;
        return ScanRecordsExit(false, [&] {
            // All four ids must match, empty ones included: a line without a lot is a duplicate
            // only for a request without a lot. Fcomposition takes part, which is why
            // AddArticlesFromDoc sets it before each call.
            if (Guid(ds, "codeart_id") != Acodeart || Guid(ds, "codemark_id") != acodeMark ||
                Guid(ds, "lot_id") != AcodeLot || Guid(ds, "codefactartcompos_id") != Fcomposition)
                return false;
            ANordre = Champ(ds, "nordre")->AsInteger();
            ACode = Champ(ds, "codearticle")->AsString();
            ADesignation = Champ(ds, "designation")->AsString();
            return true;
        });
    };
    int32_t nordreDoublon = -1;
    QString codeDoublon, desDoublon;
    // The code below goes on to read and edit the current record, so it relies on the scan leaving
    // the dataset on the record where it began.
    const bool doublon = chercherDoublon(nordreDoublon, codeDoublon, desDoublon);
    // allowDuplicate only suppresses the question. The duplicate found still decides the numbering
    // of the new line further down.
    if (doublon && !MbAllArticle && !allowDuplicate) {
        const TPromptResult r = Prompts::Confirm(
            QStringLiteral("L'article avec : ") + codeDoublon + QStringLiteral("\r") + desDoublon +
                QStringLiteral("\r") + QStringLiteral("Existe dans la liste, voulez-vous le garder ?"),
            pbYes | pbNo | pbAll);
        // The answer is kept in a member, so later calls, such as those for the next rows of a
        // source document, no longer ask.
        if (r == TPromptResult::All)
            MbAllArticle = true;
        else if (r != TPromptResult::Yes)
            return false;
    }

    // A line being inserted counts as the current line even while the dataset holds no record yet.
    const bool ligneCourante = ds.Active() && (ds.State() == dsInsert || ds.RecordCount() > 0);
    if (!flgAppend && !isNewDoc() && ligneCourante) {
        const TGUID art = Guid(ds, "codeart_id");
        // A line with neither article nor composition is filled without asking, and the same
        // article, brand and lot is updated in place. The question comes only when a different
        // article would take the place of one already there.
        if ((!art.IsEmpty() || !Guid(ds, "codefactartcompos_id").IsEmpty()) &&
            (art != Acodeart || Guid(ds, "codemark_id") != acodeMark || Guid(ds, "lot_id") != AcodeLot)) {
            const TPromptResult r = Prompts::Confirm(
                QStringLiteral("Voulez-vous remplacer l'article\r") + Champ(ds, "codearticle")->AsString() +
                    QStringLiteral("\r") + Champ(ds, "designation")->AsString(),
                pbYesNo);
            if (r != TPromptResult::Yes)
                return false;
            // The deleted line differs in article, brand or lot, so it can't be the duplicate
            // found above, which is still in the list. Setting flgAppend sends the code to the
            // branch that opens a line, instead of editing whichever record became current after
            // the deletion.
            ds.Delete();
            RecalculOrdre();
            flgAppend = true;
            // The renumbering may have moved the duplicate's number.
            if (doublon)
                chercherDoublon(nordreDoublon, codeDoublon, desDoublon);
        }
    }

    const int32_t kind = TypeCategorie();
    // Without category information a default TCategorieCalcul is used, so the tests on taxes and
    // VAT below need no check of their own.
    const TCategorieCalcul categorie = CatInfo() ? TCategorieCalcul::De(*CatInfo()) : TCategorieCalcul();
    const bool tarif = KindInSet(TKindSet::Tarif, kind);
    const int32_t typeDoc = TypeDoc();
    // Used twice: as the price category of the query and as the codecatprix_id stored on the line.
    // It stays empty when the document's kind is not in the Tarif set.
    const TGUID catPrix = tarif && infoparams ? infoparams->Tarif() : TGUID();
    auto q = TKvPgSql::CreateRead(kArticle, true);
    // When the document doesn't support brands, the price is looked up with an empty brand,
    // although acodeMark is still written to the line.
    q->ParamByName(QStringLiteral("MARK"))
        ->SetAsGuid(modFact && modFact->SupportMark() ? acodeMark : TGUID());
    // The supplier whose reference, designation and price are read from ARTFOUR. It is passed for
    // these document types only; the others pass an empty id.
    q->ParamByName(QStringLiteral("CODECLI"))
        ->SetAsGuid((typeDoc == 3 || typeDoc == 4 || typeDoc == 5) && infoparams ? infoparams->CodeCli()
                                                                                 : TGUID());
    // Not to be confused with CODECLI: this third party selects the brand price in LIEN_MARQUE,
    // while CODECLI selects the supplier's row in ARTFOUR.
    q->ParamByName(QStringLiteral("CODECLIENT"))->SetAsGuid(Contexte().codecli_id);
    q->ParamByName(QStringLiteral("CATPRIX"))->SetAsGuid(catPrix);
    q->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(Acodeart);
    q->Execute();
    if (q->Eof())
        return true; // the article was deleted meanwhile: nothing to put on a line
    const auto n = [&](const char *c) { return q->AsFloat64(QString::fromLatin1(c)); };
    const auto s = [&](const char *c) { return q->AsString(QString::fromLatin1(c)); };

    int32_t nordre = 0, nordredup = 1;
    if (doublon && nordreDoublon > 0) {
        nordre = nordreDoublon;
        int32_t maxDup = 0;
        ScanRecords(false, [&] {
            if (Champ(ds, "nordre")->AsInteger() == nordre)
                maxDup = std::max(maxDup, Champ(ds, "nordredup")->AsInteger());
        });
        nordredup = maxDup + 1;
    } else {
        nordre = NextOrdre();
    }

    if (flgAppend) {
        // An append reuses the current line when it is still blank, so no empty line is left
        // behind in the list.
        const bool vide = ds.Active() && (ds.State() == dsInsert || ds.RecordCount() > 0) &&
                          Guid(ds, "codeart_id").IsEmpty() && Guid(ds, "codefactartcompos_id").IsEmpty();
        if (!vide)
            ds.Append();
        else if (ds.State() == dsBrowse)
            ds.Edit();
    } else if (!ligneCourante) {
        ds.Append();
    } else if (ds.State() == dsBrowse) {
        // In the insert or edit state the line can already be written, so only browsing needs a
        // change of state.
        ds.Edit();
    }
    // Read before the fields are overwritten: it is the price kept when no other source gives one.
    const double prixCourant = Champ(ds, "prixuht")->AsFloat();
    // Zero means not numbered yet. A line updated in place keeps its position in the list.
    if (Champ(ds, "nordre")->AsInteger() == 0) {
        Champ(ds, "nordre")->SetAsInteger(nordre);
        Champ(ds, "nordredup")->SetAsInteger(nordredup);
    }

    Champ(ds, "codefact_id")->SetAsGuid(allowDuplicate ? TGUID::New() : TGUID());
    Champ(ds, "codeart_id")->SetAsGuid(Acodeart);
    Champ(ds, "codemark_id")->SetAsGuid(acodeMark);
    Champ(ds, "lot_id")->SetAsGuid(AcodeLot);
    Champ(ds, "codefactartcompos_id")->SetAsGuid(Fcomposition);

    // The article's own type goes to typeart; the line's typex, set further down, is the type of
    // the list.
    Champ(ds, "typeart")->SetAsInteger(q->AsInt32(QStringLiteral("typex")));
    Champ(ds, "catart")->SetAsGuid(q->AsUuid(QStringLiteral("catart")));
    // These columns bear the same name in kArticle and in the dataset, so a name added here must
    // exist in both.
    for (const char *c : {"catarticle", "codearticle", "reference", "designation", "unite", "codedouane",
                          "rayonnage", "rubrique", "fabricant", "codeabarre", "codeabarre2", "codeabarre3",
                          "codeabarre4", "depot", "catprix", "reffour", "desfour"})
        Champ(ds, c)->SetAsString(s(c));
    Champ(ds, "artqutcarton")->SetAsFloat(n("qutcarton"));
    Champ(ds, "artqutsachet")->SetAsFloat(n("qutsachet"));
    Champ(ds, "artqutpalette")->SetAsFloat(n("qutpalette"));
    Champ(ds, "tvaachat")->SetAsFloat(n("tvaachat"));
    Champ(ds, "tvavente")->SetAsFloat(n("tvavente"));
    Champ(ds, "puafour")->SetAsFloat(n("puafour"));
    Champ(ds, "montantcharge")->SetAsFloat(0);
    Champ(ds, "typex")->SetAsInteger(FtypeListfact);
    Champ(ds, "codecatprix_id")->SetAsGuid(catPrix);
    Champ(ds, "mag_id")->SetAsGuid(Fmag);
    Champ(ds, "magdest_id")->SetAsGuid(FmagDest);

    LireStockNouvelleLigne(Acodeart, acodeMark, AcodeLot);
    {
        // Both differences are the line's present figure less the previous one. With a quantity of
        // 10 at 5, a previous stock of 12 and a previous value of 60, stockdiff is -2 and
        // valeurdiff is 50 - 60 = -10.
        const double quantite = Champ(ds, "quantite")->AsFloat();
        Champ(ds, "stockdiff")->SetAsFloat(quantite - Champ(ds, "stockprec")->AsFloat());
        Champ(ds, "valeurdiff")
            ->SetAsFloat(quantite * Champ(ds, "prixuht")->AsFloat() - Champ(ds, "valeurprec")->AsFloat());
    }

    // Each pair is the field of the line, then the column of kArticle. The fields beginning with
    // art hold the article's own figures, which are copied to the working fields of the line
    // further down.
    const std::pair<const char *, const char *> article[] = {
        {"artlongueur", "longueur"},    {"artlargeur", "largeur"},       {"arthauteur", "hauteur"},
        {"qutgratuite", "qutgratuite"}, {"artpoids", "poids"},           {"artvolume", "volume"},
        {"arttaxepoids", "taxepoids"},  {"arttaxevolume", "taxevolume"}, {"arttaxeunip", "taxeunip"},
        {"arttaxeuniq", "taxeuniq"}};
    for (const auto &[champ, colonne] : article)
        Champ(ds, champ)->SetAsFloat(n(colonne));
    Champ(ds, "taxe")->SetAsFloat(categorie.CompteTaxesUnit() ? n("taxe") : 0);

    // The price of the new line by the list type.
    const double prixMarque = n("prixmark");
    // A list type matched by no branch below keeps the price the line already had.
    double prix = prixCourant;
    const int32_t liste = FtypeListfact;
    if (ListeVente(liste)) {
        // The brand price wins over the tariff. There is no fall back to the current price here:
        // with neither of them the price comes from an empty tariff, unlike in the purchase
        // branches.
        prix = prixMarque > 0 ? prixMarque : n("tarif");
        if (CatInfo())
            prix = CatInfo()->GetPrixArrondi(prix);
    } else if (liste == 3 || liste == 4 || liste == 30) {
        // Purchase order of preference: brand, supplier, the line's puachat, then the article's
        // reference price. With 0, 0, 42 and 40 the price is 42; with nothing above 0 the current
        // price stays.
        prix = PremierPositif({prixMarque, n("puafour"), Champ(ds, "puachat")->AsFloat(), n("puaref")},
                              prixCourant);
    } else if (liste == 5) {
        // Same idea, but the last resort is puarefdevise instead of puaref, and puachat is not
        // consulted.
        prix = PremierPositif({prixMarque, n("puafour"), n("puarefdevise")}, prixCourant);
    } else if (liste == 7 || liste == 31 || liste == -9 || liste == -33) {
        // The sign counts: -9 and -33 take the purchase price, while 9 and 33 start at 0 in the
        // next branch.
        prix = GetPrixAchat();
    } else if (liste == 9 || liste == 33) {
        prix = 0;
    }
    // For this kind the price goes to puadevise, prixuht is not written here, and the line carries
    // no VAT.
    if (kind == 5) {
        Champ(ds, "puadevise")->SetAsFloat(prix);
        SetLigneTva(TGUID(), 0);
    } else {
        Champ(ds, "prixuht")->SetAsFloat(prix);
        // Both conditions are needed for VAT. The id and the rate are always set together from the
        // same side, sale for the tariff kinds and purchase for the rest, so that they can't
        // disagree.
        if (categorie.Flgtva && categorie.KindTva()) {
            if (tarif)
                SetLigneTva(q->AsUuid(QStringLiteral("codetvavente")), n("tvavente"));
            else
                SetLigneTva(q->AsUuid(QStringLiteral("codetvaachat")), n("tvaachat"));
        } else {
            SetLigneTva(TGUID(), 0);
        }
    }

    Champ(ds, "remise")->SetAsFloat(GetRemise());
    // Each pair is the line's field, then the article's field it starts from. The values are read
    // back from the dataset, so this must come after the copies from the query above; run earlier,
    // it would spread the figures of the previous article.
    const std::pair<const char *, const char *> emballage[] = {
        {"qutcarton", "artqutcarton"},   {"qutsachet", "artqutsachet"}, {"qutpalette", "artqutpalette"},
        {"poids", "artpoids"},           {"volume", "artvolume"},       {"taxepoids", "arttaxepoids"},
        {"taxevolume", "arttaxevolume"}, {"taxeunip", "arttaxeunip"},   {"taxeuniq", "arttaxeuniq"},
        {"longueur", "artlongueur"},     {"largeur", "artlargeur"},     {"hauteur", "arthauteur"}};
    for (const auto &[ligne, art] : emballage)
        Champ(ds, ligne)->SetAsFloat(Champ(ds, art)->AsFloat());

    // Zero means that the caller gives no quantity. AddArticlesFromDoc passes 0 because it copies
    // the quantities of the source line itself.
    if (AQuantite > 0)
        SetQuantite(AQuantite, false, false);
    // Only quantite is tested: when it has no value the whole group is set to 0, and when it has
    // one, the other quantities are left as they are.
    if (Champ(ds, "quantite")->IsNull())
        for (const char *c :
             {"quantite", "quantunite", "quantcarton", "quantsachet", "quantpalette", "quantfact",
              "quantrecu", "quantavar", "quantconf", "quantest", "quntcomm", "quntlivree", "quntrest"})
            Champ(ds, c)->SetAsFloat(0);
    if (!AcodeLot.IsEmpty())
        SetInfoLot(AcodeLot);

    // Optional hook, called once the fields above are filled, so it sees the complete line and can
    // still adjust it.
    if (OnGetInfoArticleOnAdd)
        OnGetInfoArticleOnAdd(&ds);
    return true;
}

// Compares what was ordered with what was already delivered for one article. Acatlienfact serves
// only as a switch: when it is empty no query is run and a default result is returned.
TInfoCommandLivraison TKvModuleListFacture::getQuantResteAlivrer(const TGUID &Acatlienfact,
                                                                 const TGUID &Acodeart, double AQutComm) {
    TInfoCommandLivraison info;
    if (Acatlienfact.IsEmpty())
        return info;
    // The statement comes from a member. It must have a CODEART parameter, and FParamsQuantrest,
    // when set, fills in the others.
    auto q = TKvPgSql::CreateRead(FsqlQuantrest, true);
    q->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(Acodeart);
    if (FParamsQuantrest)
        FParamsQuantrest(*q);
    q->Execute();
    // No row means that no delivery is known, so the whole quantity of the source line remains:
    // 100 gives 100 ordered and 100 remaining.
    if (q->Eof()) {
        info.qutCommande = AQutComm;
        info.QutRestante = AQutComm;
        return info;
    }
    // Read by position, so a change to the statement must keep the ordered and delivered
    // quantities in these places. With 100 ordered and 40 delivered, 60 remain. With 99.95
    // delivered, the 0.05 left is below the threshold of 0.001 x 100 = 0.1, and the article is
    // ignored.
    info.qutCommande = q->AsFloat64(1);
    info.QutDejalivree = q->AsFloat64(2);
    info.QutRestante = info.qutCommande - info.QutDejalivree;
    // A fully or almost fully delivered article is not taken again.
    info.ignoreArt = !(info.qutCommande > 0 && info.QutRestante > 0 &&
                       std::fabs(info.QutRestante) > 0.001 * std::fabs(info.qutCommande));
    return info;
}

// Each source row goes through InsertOrUpdateArt, which numbers the line and gives it the
// article's current data; the values of the source line are then written over it and the line is
// posted. Rows that are already delivered or declined by the user are skipped.
void TKvModuleListFacture::AddArticlesFromDoc(int Aindex) {
    if (!modFact || !modFact->FLiaisonDocs || Aindex < 0 || Aindex >= modFact->FLiaisonDocs->size())
        throw Exception(QStringLiteral("Document source introuvable (index %1)").arg(Aindex));
    const TInfoLiaisonDoc source = modFact->FLiaisonDocs->at(Aindex);
    // The source lines are sought with the sign of the current list: from a list of type -9, a
    // source of type 11 is read with TYPEX -11.
    const int32_t kindSource = FtypeListfact < 0 ? -source.FTypex : source.FTypex;
    TKvPgDataSet &ds = *Flistfacture;
    {
        // Fcomposition is changed for each row, and this puts it back on leaving the block, also
        // after an exception. The separate copy below is needed inside the loop, where the member
        // no longer holds the starting value.
        TRestaurer<TGUID> composition(Fcomposition);
        const TGUID compositionAvant = Fcomposition;
        ds.DisableControls();
        // Pairs with DisableControls above: the destructor turns the controls on again even when a
        // row throws, which would otherwise leave the display frozen.
        struct TReactiver {
            TDataSet &d;
            ~TReactiver() { d.EnableControls(); }
        } reactiver{ds};

        auto q = TKvPgSql::CreateRead(kLignesSource, true);
        q->ParamByName(QStringLiteral("CODE"))->SetAsGuid(source.FCodeCopie);
        q->ParamByName(QStringLiteral("TYPEX"))->SetAsInteger(kindSource);
        q->Execute();
        const int32_t typeDoc = TypeDoc();
        const bool production = typeDoc == 9 || typeDoc == 33;
        // Here the source document is itself the composition, so its own id is put on the lines
        // instead of the one stored on each source line.
        const bool depuisComposition = source.FTypex == 11 && production;
        const bool composee = source.FTypex == 11;
        for (int row = 0; row < q->RecordCount(); ++row) {
            q->SetCurrentRecord(row);
            const auto g = [&](const char *c) { return q->AsUuid(QString::fromLatin1(c)); };
            // The quantity of the source line is used as the ordered quantity when the query finds
            // nothing.
            const TInfoCommandLivraison info =
                getQuantResteAlivrer(source.FCatBcom, g("codeart"), q->AsFloat64(QStringLiteral("quantite")));
            if (info.ignoreArt)
                continue;
            // Must be set before the call below, which compares it in the duplicate search and
            // writes it to the line. Outside production the starting composition is used for that
            // search.
            Fcomposition = depuisComposition ? source.FCodeCopie
                           : production      ? g("codefactartcompos")
                                             : compositionAvant;
            if (!InsertOrUpdateArt(g("codeart"), g("codemark"), g("codelot"), 0, true, false))
                continue;
            // Replaces the value just written from Fcomposition: outside production the line takes
            // the composition of its source line, not the one used for the duplicate search.
            Champ(ds, "codefactartcompos_id")
                ->SetAsGuid(depuisComposition ? source.FCodeCopie : g("codefactartcompos"));
            Champ(ds, "codeartcompos_id")->SetAsGuid(g("codeartcompos"));
            Champ(ds, "typex")->SetAsInteger(FtypeListfact);
            // The source line's price category replaces the one chosen by InsertOrUpdateArt, in
            // keeping with the price copied below.
            Champ(ds, "codecatprix_id")->SetAsGuid(g("codecatprix"));
            Champ(ds, "mag_id")->SetAsGuid(Fmag);
            Champ(ds, "magdest_id")->SetAsGuid(infoparams ? infoparams->MagDest() : TGUID());
            // This array and the next are matched by position, so an entry added to one needs its
            // partner at the same index in the other.
            const char *const comp[] = {"compquantunite", "compquantcarton", "compqutcarton", "complargeur",
                                        "complongueur",   "comphauteur",     "compnombre",    "compquantite"};
            const char *const depuis[] = {"quantunite", "quantcarton", "qutcarton", "largeur",
                                          "longueur",   "hauteur",     "nombre",    "quantite"};
            // From a source of type 11 the line's own quantities become the component figures:
            // quantunite goes to compquantunite. From the other types the existing component
            // figures are carried over unchanged.
            for (size_t i = 0; i < std::size(comp); ++i)
                Copier(Champ(ds, comp[i]), *q, QString::fromLatin1(composee ? depuis[i] : comp[i]));
            for (const char *c : {"comptaux", "compcoeff", "comptype", "compauto"})
                Copier(Champ(ds, c), *q, QString::fromLatin1(c));
            // Replaces the price, discount and packing worked out from the article, so the line
            // repeats its source even if the article has changed since. A NULL in the source
            // clears the field. Each name must exist both in kLignesSource and in the dataset.
            for (const char *c :
                 {"quantunite",  "quantcarton",   "quantsachet",  "quantpalette", "quantgratuite",
                  "qutgratuite", "quantite",      "largeur",      "longueur",     "hauteur",
                  "nombre",      "quantfact",     "quantrecu",    "quantavar",    "quantconf",
                  "quantest",    "quntcomm",      "quntlivree",   "quntrest",     "commisval",
                  "qutcarton",   "qutsachet",     "qutpalette",   "prixuht",      "remise",
                  "remisequt",   "taxe",          "puadevise",    "cuadinar",     "datepuachat",
                  "derdatesort", "stocksecurite", "inventaire",   "libelle",      "info1",
                  "info2",       "info3",         "numserie",     "datesaisie",   "taxeunip",
                  "taxeuniq",    "poids",         "volume",       "taxepoids",    "taxevolume",
                  "numdoc",      "idxi",          "idxf",         "noidx",        "dateentree",
                  "datesortie",  "poidsvide",     "poidscharge",  "commistaux",   "numinvent",
                  "qutmax",      "cliartpayrem",  "artcliremise", "reffour",      "desfour",
                  "puafour"})
                Copier(Champ(ds, c), *q, QString::fromLatin1(c));
            Copier(Champ(ds, "lot_id"), *q, QStringLiteral("codelot"));
            // VAT goes through SetLigneTva, not through the list above, so that the source's id
            // and rate are applied together.
            SetLigneTva(g("codetva"), q->AsFloat64(QStringLiteral("tva")));
            // Each line is posted before the next row, whose duplicate search and numbering must
            // take it into account.
            ds.Post();
        }
    }
    // Run once after the loop instead of for each line, when the controls are active again and
    // Fcomposition has its former value.
    calculVertical();
}
