/*
 * Turns a set of flags and three numbers into an ordered list of columns, with one builder for the
 * ordinary line editor and a shorter one for the cashier mode. Both push rows into a small
 * accumulator, so the order of the statements is the order of the columns, and a column whose
 * condition fails leaves no gap. Columns are then known by their suffix alone: the lookup, the
 * list of columns closed by the user's rights and the grid all have to spell it the same way. The
 * remaining functions are independent of the plans: they explain a closed discount and choose a
 * line's stock sign from its quantities.
 */
#include "documents/ListfactureColonnes.h"

namespace {

using E = TEditeurLF;

// One row of a plan; the flags a column does not name stay off.
TColonneLF Col(const char *suffixe, const QString &caption, const char *champ, TEditeurLF editeur,
               const QString &format, int largeur, bool visible, bool edition = false, bool editable = false,
               bool focusable = false, TChangeHorizontal regle = MCR_NONE) {
    // Members without a parameter here (Offerte, Located, Monnaie, Gauche, Dup, SommePied, Images)
    // keep their struct defaults and are set on the stored row afterwards. The four flags are
    // positional: visible, edition, editable, focusable. A call ending in "false, true" therefore
    // makes a hidden column whose cells can be edited.
    TColonneLF c;
    c.Suffixe = QString::fromLatin1(suffixe);
    c.Caption = caption;
    c.Champ = QString::fromLatin1(champ);
    c.Editeur = editeur;
    c.Format = format;
    c.Largeur = largeur;
    c.Visible = visible;
    c.Edition = edition;
    c.Editable = editable;
    c.Focusable = focusable;
    c.Regle = regle;
    return c;
}

// Captions carry accented letters and go through UTF-8, while suffixes and field names are plain
// ASCII and can be read as Latin-1 in Col.
QString T(const char *s) {
    return QString::fromUtf8(s);
}

// Builds a plan: each column is added only when its condition holds.
class TPlan {
public:
    // The row is built by the caller before the condition is tested, so its arguments must be
    // valid even when the column is dropped. The returned pointer leads into the vector and may
    // dangle after the next addition, because push_back can reallocate: finish setting the column
    // before adding another.
    TColonneLF *Si(bool condition, TColonneLF c) {
        if (!condition)
            return nullptr;
        FColonnes.push_back(std::move(c));
        return &FColonnes.back();
    }
    // The reference has the same short life as the pointer from Si: use it before the next column
    // is added.
    TColonneLF &Toujours(TColonneLF c) {
        FColonnes.push_back(std::move(c));
        return FColonnes.back();
    }
    // Moves the columns out, so this must be the last call on the plan.
    std::vector<TColonneLF> Fin() { return std::move(FColonnes); }

private:
    std::vector<TColonneLF> FColonnes;
};

// Accepts the nullptr that Si returns for a dropped column, so that a conditional column and its
// duplicate rule fit in one expression.
void Dup(TColonneLF *c, TSommeDuplicateArticleInfo d) {
    if (c)
        c->Dup = d;
}
void Somme(TColonneLF *c) {
    if (c)
        c->SommePied = true;
}

// The VAT category and its rate, made by one step in both plans.
void AjouterTva(TPlan &p, const TEntreePlanLF &e) {
    // Both VAT columns appear or neither does. Kind 5 gets none even when VAT is supported.
    if (!(e.SupportTVA && e.K != 5))
        return;
    TColonneLF &tva = p.Toujours(
        Col("Col_TVA", T("TVA"), "codetva_id", E::Lookup, {}, 90, true, true, false, false, MCR_TVA));
    // Must come before the rate column is added, since that addition can move the vector's storage
    // and invalidate tva.
    tva.Gauche = true;
    // The rate is for display: its cell cannot be edited, and the user changes the category beside
    // it instead.
    p.Toujours(Col("Col_TauxTVA", T("Taux TVA"), "TVA", E::Calc, FormatLF::P, 90, false));
}

} // namespace

// Each condition is tested on its own, so several switches can combine freely. With K = 5, for
// example, the plan gains the customs position, the foreign currency price and total and the Cua
// column, loses the VAT pair, and makes the ordinary price read-only.
std::vector<TColonneLF> PlanColonnesLF(const TEntreePlanLF &e) {
    const int32_t K = e.K, L = e.L, P = e.P;
    const QString &Q = FormatLF::Q, &M = FormatLF::M, &Pc = FormatLF::P, &R = FormatLF::R, &I = FormatLF::I;
    TPlan p;
    TColonneLF &typeart = p.Toujours(Col("Col_typeart", QString(), "TYPEX", E::Entier, {}, 0, false));
    // Hidden and also kept out of the customisation menu, so the user has no way to bring up this
    // technical column from there.
    typeart.Offerte = false;
    // Edition is on but Editable is off: the cell opens for choosing an article, yet it does not
    // count as a data entry column. The reference and designation columns follow the same pattern.
    p.Toujours(Col("Col_Codeart", T("Code"), "CODEARTICLE", E::ComboGrid, {}, 120, true, true, false, true))
        .Located = true;
    p.Toujours(Col("Col_Ref", T("Référence"), "REFERENCE", E::Bouton, {}, 150, false, true)).Located = true;
    p.Toujours(Col("Col_Des", T("Désignation"), "DESIGNATION", E::Bouton, {}, 400, true, true)).Located =
        true;
    p.Si(e.SupportMark, Col("Col_Marque", T("Marque/format"), "MARQUE", E::ComboGrid, {}, 150, false, true));
    p.Toujours(Col("Col_Unite", T("Unité"), "UNITE", E::Texte, {}, 50, true));
    p.Si(K == 5, Col("Col_Codedouane", T("Position tarifaire"), "CODEDOUANE", E::MRU, {}, 150, false, true));
    p.Toujours(Col("Col_Rayonnage", T("rayonnage"), "RAYONNAGE", E::Texte, {}, 150, false));
    p.Toujours(Col("Col_Rubrique", T("Rubrique"), "RUBRIQUE", E::Texte, {}, 150, false));
    p.Toujours(Col("Col_Fabricant", T("Fabricant"), "FABRICANT", E::Texte, {}, 150, false));
    p.Toujours(Col("Col_Codeabarre", T("Code à barres(Unité)"), "CODEABARRE", E::Texte, {}, 120, false));
    p.Toujours(Col("Col_Codeabarre2", T("Code à barres(Cartons)"), "CODEABARRE2", E::Texte, {}, 120, false));
    p.Toujours(Col("Col_Codeabarre3", T("Code à barres(Sachets)"), "CODEABARRE3", E::Texte, {}, 120, false));
    p.Toujours(Col("Col_Codeabarre4", T("Code à barres(Palettes)"), "CODEABARRE4", E::Texte, {}, 120, false));
    p.Si(e.SupportDepot, Col("Col_Depot", T("Dépot"), "DEPOT", E::Texte, {}, 150, false));
    p.Si(e.SupportTarif, Col("Col_Catprix", T("Tarif appliqué"), "CATPRIX", E::Texte, {}, 150, false));
    p.Si(e.SupportStock, Col("Col_Stock", T("Stock"), "STOCK", E::Calc, Q, 120, true));
    // Needs both switches: stock support alone gives the general stock column without the store
    // one.
    p.Si(e.SupportStock && e.SupportMagazin,
         Col("Col_Stockmag", T("Stock mag"), "STOCKMAG", E::Calc, Q, 120, true));
    // Kinds 6 and 7 also show the stock at the destination, next to the other stock columns.
    p.Si(e.SupportStock && (K == 6 || K == 7),
         Col("Col_StockmagDest", T("Stock destination"), "STOCKMAGDEST", E::Calc, Q, 120, true));
    // The four packing quantities differ only in name, field and duplicate rule. They share
    // MCR_CARTON, so typing in any of them runs the same line rule, and all start hidden.
    const auto paquet = [&](const char *s, const char *cap, const char *champ, TSommeDuplicateArticleInfo d) {
        p.Toujours(Col(s, T(cap), champ, E::Calc, Q, 120, false, true, true, true, MCR_CARTON)).Dup = d;
    };
    paquet("Col_Quantunite", "Qut(unité)", "QUANTUNITE", SDA_QART);
    paquet("Col_Quantcarton", "Qut(carton)", "QUANTCARTON", SDA_QUT);
    paquet("Col_Quantsachet", "Qut(sachet)", "QUANTSACHET", SDA_QUT);
    paquet("Col_Quantpalette", "Qut(palette)", "QUANTPALETTE", SDA_QUT);
    // Width, length, height and number share MCR_LARGEUR, so a change to any one runs the same
    // rule. Only the number gets a duplicate rule; the three dimensions keep SDA_NONE.
    p.Toujours(
        Col("Col_Largeur", T("Largeur"), "LARGEUR", E::Calc, Q, 120, false, true, true, true, MCR_LARGEUR));
    p.Toujours(Col("Col_Longueur", T("Longueur"), "LONGUEUR", E::Calc, Q, 120, false, true, true, true,
                   MCR_LARGEUR));
    p.Toujours(
        Col("Col_Hauteur", T("Hauteur"), "HAUTEUR", E::Calc, Q, 120, false, true, true, true, MCR_LARGEUR));
    p.Toujours(Col("Col_Nombre", T("Nombre"), "NOMBRE", E::Calc, Q, 50, false, true, true, true, MCR_LARGEUR))
        .Dup = SDA_QUT;
    // Of the quantities that can be typed, this is the one shown at first; the packing, dimension
    // and free quantities wait in the customisation menu.
    p.Toujours(
         Col("Col_Quantite", T("Qut"), "QUANTITE", E::Calc, Q, 120, true, true, true, true, MCR_QUANTITE))
        .Dup = SDA_QUT;
    p.Toujours(Col("Col_Quantgratuite", T("Qut totale gratuite"), "QUANTGRATUITE", E::Calc, Q, 120, false,
                   true, true, true, MCR_QUTGRATUIT))
        .Dup = SDA_QUT;
    // For kind 5 the unit price is typed here, in foreign currency, which is why the Col_Prixuht
    // column that follows loses its editing and its Enter stop in that kind.
    Dup(p.Si(K == 5, Col("Col_Puadevise", T("Pua €"), "PUADEVISE", E::Calc, M, 150, true, true, true, true,
                         MCR_PUADEVISE)),
        SDA_PUADEVISE);
    {
        // The same field changes meaning with the list type, so only the caption varies. The value
        // -9 is a list type of its own, not a variant handled by the tests on 9 further down.
        const QString cap = L == 5    ? T("Pua DA")
                            : L == 9  ? T("Coùt unit mat")
                            : L == -9 ? T("Coùt achat")
                                      : T("Prix ht");
        // Hidden for list type 9 and read-only for kind 5. With K = 5, L = 5 and amounts
        // supported, it is a visible "Pua DA" that cannot be typed in and that Enter skips.
        Dup(p.Si(e.SupportMontant, Col("Col_Prixuht", cap, "PRIXUHT", E::Calc, M, 150, L != 9, K != 5, true,
                                       K != 5, MCR_PRIXUHT)),
            SDA_PRIX);
    }
    Dup(p.Si(K == 5, Col("Col_Cuadinar", T("Cua"), "CUADINAR", E::Calc, M, 150, true, false, false, false,
                         MCR_PRIXUHT)),
        SDA_PRIX);
    // List type 9 gets this column even without VAT support, as a cost price. With K = 5 and L = 9
    // it therefore exists but is read-only.
    p.Si((e.SupportTVA && K != 5) || L == 9,
         Col("Col_PUTTC", L == 9 ? T("Coùt revient") : T("Prix ttc"), "PUTTC", E::Calc, M, 150, false, K != 5,
             true, K != 5, MCR_PRIXTTC));
    // The pointer is tested because Monnaie has no null-tolerant helper as Dup and SommePied have.
    if (TColonneLF *c = p.Si(e.SupportMontant, Col("Col_PUVCARTON", T("Prix(cartons)"), "PUVCARTON", E::Calc,
                                                   M, 150, false, K != 5, true, K != 5, MCR_PUVCARTON)))
        c->Monnaie = true;
    p.Si(e.SupportRemiseArt,
         Col("Col_Remise", T("Remise"), "REMISE", E::Calc, R, 90, false, true, true, false, MCR_REMISE));
    // A computed total: its cell stays closed while the discount itself is typed in the column
    // before it.
    if (TColonneLF *c = p.Si(e.SupportRemiseArt, Col("Col_TotalRemise", T("T/remise"), "TOTALREM", E::Calc, M,
                                                     150, false, false, true))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    AjouterTva(p, e);
    // Shown at first only in kind 5; other kinds with tax support have it hidden but still open to
    // editing.
    p.Si(e.SupportTAXE,
         Col("Col_TAXE", T("TAXE"), "TAXE", E::Calc, Pc, 116, K == 5, true, false, true, MCR_TAXE));
    if (TColonneLF *c = p.Si(K == 5, Col("Col_THTdevise", T("Total €"), "THTDEVISE", E::Calc, M, 150, true,
                                         false, true, false, MCR_THTDEVISE))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    // For list type 9 the amount is a material value and cannot be typed; in the other types,
    // typing it runs MCR_MONTANTHT.
    if (TColonneLF *c = p.Si(e.SupportMontant,
                             Col("Col_Montantht", L == 9 ? T("Valeur mat") : T("Montant HT"), "MONTANTHT",
                                 E::Calc, M, 150, true, L != 9, true, false, MCR_MONTANTHT))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    // The condition is wider than that of Col_PUTTC. With VAT supported, K = 5 and L = 0, there is
    // no tax-inclusive unit price, yet this total exists, read-only.
    if (TColonneLF *c = p.Si(e.SupportTVA || L == 9,
                             Col("Col_MONTANTTC", L == 9 ? T("Valuer entrée") : T("Montant TTC"), "MONTANTTC",
                                 E::Calc, M, 150, false, !(K == 5 || L == 9), true, false, MCR_MONTANTTC))) {
        c->Dup = SDA_PRIX;
        c->SommePied = true;
    }
    // For document kind 3 the same two fields are presented as a price difference and a price
    // rise, so only the captions change.
    if (TColonneLF *c = p.Si(e.CanShowMarges, Col("Col_Marge", P == 3 ? T("Dif achat") : T("Marge"), "MARGE",
                                                  E::Calc, M, 150, false, true, true, false, MCR_MARGE))) {
        c->Monnaie = true;
        c->Dup = SDA_QUT;
    }
    p.Si(e.CanShowMarges, Col("Col_Margep", P == 3 ? T("Hausse prix %") : T("Marge%"), "MARGEP", E::Calc, Pc,
                              150, false, true, true, false, MCR_MARGEP));
    if (TColonneLF *c = p.Si(e.SupportTarif, Col("Col_CodeCatPrix", T("Tarif"), "codecatprix_id", E::Combo,
                                                 {}, 150, false, true, true, false, MCR_CODECATPRIX)))
        c->Gauche = true;
    p.Si(e.CanShowCump, Col("Col_Cump", T("CUMP"), "CUMP", E::Calc, M, 150, false));
    p.Si(e.CanShowPrixAchat, Col("Col_Puachat", T("Pu achat"), "PUACHAT", E::Calc, M, 150, false));
    p.Si(e.CanShowCump, Col("Col_Cuachat", T("Coût achat"), "CUACHAT", E::Calc, M, 150, false));
    // Packing sizes, as opposed to the packed quantities above. They run the same MCR_CARTON rule
    // because either side of the product can be the one the user changes.
    p.Toujours(Col("Col_Qutcarton", T("Qut/carton"), "QUTCARTON", E::Calc, Q, 120, false, true, false, false,
                   MCR_CARTON));
    // Runs the ordinary quantity rule, whereas the total free quantity has MCR_QUTGRATUIT for
    // itself.
    p.Toujours(Col("Col_Qutgratuite", T("Qut/gratuit"), "QUTGRATUITE", E::Calc, Q, 120, false, true, false,
                   false, MCR_QUANTITE));
    p.Toujours(Col("Col_Qutsachet", T("Qut/sachet"), "QUTSACHET", E::Calc, Q, 120, false, true, false, false,
                   MCR_CARTON));
    p.Toujours(Col("Col_QutPalette", T("Qut/palette"), "QUTPALETTE", E::Calc, Q, 120, false, true, false,
                   false, MCR_CARTON));
    // Charges are display columns here: shown at once and summed in the footer, with no editing
    // and no line rule.
    if (TColonneLF *c = p.Si(e.SupportCharges, Col("Col_MontantCharge", T("Charges"), "MONTANTCHARGE",
                                                   E::Calc, M, 150, true))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    if (TColonneLF *c = p.Si(e.SupportGlobalCharges, Col("Col_ChargeGlobale", T("Charges globales"),
                                                         "CHARGEGLOBALE", E::Calc, M, 150, true))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    p.Si(e.CanShowCump, Col("Col_DatePUACHAT", T("Date Pua"), "DATEPUACHAT", E::Date, {}, 120, false));
    p.Si(e.SupportStock,
         Col("Col_DateSort", T("Dernière Date Sortie"), "DERDATESORT", E::Date, {}, 120, false));
    p.Si(e.SupportStock,
         Col("Col_STOCKSECURITE", T("Stock sécurite"), "STOCKSECURITE", E::Calc, Q, 120, false, true, true));
    p.Si(e.SupportStock,
         Col("Col_INVENTAIRE", T("Inventaire"), "INVENTAIRE", E::Calc, Q, 120, false, true, true));
    // The comparison with the previous period needs both kind 8 and an existing period. The four
    // columns then come as a block, and Somme skips them harmlessly when Si drops them.
    const bool prec = K == 8 && e.PeriodePrecedente;
    Somme(p.Si(prec, Col("Col_stockprec", T("Stock précédant"), "STOCKPREC", E::Calc, Q, 120, true)));
    Somme(p.Si(prec, Col("Col_ValeurPrec", T("Val stock préc"), "VALEURPREC", E::Calc, M, 150, true)));
    Somme(p.Si(prec, Col("Col_stockdiff", T("Stock diff"), "STOCKDIFF", E::Calc, Q, 120, true)));
    Somme(p.Si(prec, Col("Col_Valeurdiff", T("Val stock diff"), "VALEURDIFF", E::Calc, M, 150, true)));
    p.Toujours(Col("Col_LIBELLE", T("libelle"), "LIBELLE", E::MRU, {}, 400, false, true, true, true));
    p.Toujours(Col("Col_INFO1", T("Info 1"), "INFO1", E::MRU, {}, 400, false, true, true, true));
    p.Toujours(Col("Col_INFO2", T("Info 2"), "INFO2", E::MRU, {}, 400, false, true, true, true));
    p.Toujours(Col("Col_INFO3", T("Info 3"), "INFO3", E::MRU, {}, 400, false, true, true, true));
    p.Toujours(Col("Col_NUMSERIE", T("No Série"), "NUMSERIE", E::Texte, {}, 150, false, true, true, true));
    p.Toujours(Col("Col_DATESAISIE", T("Date saisie"), "DATESAISIE", E::Date, {}, 120, false));
    // The edit argument sets both editing and the Enter stop, so a read-only column is also
    // skipped by the keyboard. Editable stays on in either case.
    const auto qutFact = [&](bool cond, const char *s, const char *cap, const char *champ, bool edit) {
        p.Si(cond, Col(s, T(cap), champ, E::Calc, Q, 120, false, edit, true, edit, MCR_QUANTFACT));
    };
    qutFact(e.SupportQutFact, "Col_QUANTFACT", "Qut facturée", "QUANTFACT", true);
    qutFact(e.SupportQutFact, "Col_QUANTRECU", "Qut reçue", "QUANTRECU", true);
    qutFact(e.SupportQutFact, "Col_QUANTAVAR", "Qut avariée", "QUANTAVAR", true);
    // The confirmed quantity is in every plan, whatever SupportQutFact says, but can only be read.
    qutFact(true, "Col_QUANTCONF", "Qut confirmée", "QUANTCONF", false);
    qutFact(e.SupportQutFact, "Col_QUANTEST", "Qut test", "QUANTEST", true);
    // Ordered, delivered and remaining quantities are all read-only, although they carry a line
    // rule.
    p.Si(e.SupportQutComm, Col("Col_QUNTCOMM", T("Qut commandée"), "QUNTCOMM", E::Calc, Q, 120, false, false,
                               false, false, MCR_QUANTCOM));
    p.Si(e.SupportQutComm, Col("Col_QUNTLIVREE", T("Qut livrée"), "QUNTLIVREE", E::Calc, Q, 120, false, false,
                               false, false, MCR_QUANTCOM));
    p.Si(e.SupportQutComm, Col("Col_QUNTREST", T("Qut restante"), "QUNTREST", E::Calc, Q, 120, false, false,
                               false, false, MCR_QUANTCOM));
    p.Si(e.SupportTAXE, Col("Col_TAXEUNIP", T("Taxe UniP"), "TAXEUNIP", E::Calc, Q, 90, false, true, true,
                            false, MCR_TAXEUNIP));
    p.Si(e.SupportTAXE, Col("Col_TAXEUNIQ", T("Taxe Unique"), "TAXEUNIQ", E::Calc, Q, 90, false, true, true,
                            false, MCR_TAXEUNIQ));
    p.Toujours(Col("Col_POIDS", T("Poids"), "POIDS", E::Calc, Q, 120, false, true, false, false, MCR_POIDS))
        .Dup = SDA_QUT;
    p.Toujours(
         Col("Col_VOLUME", T("Volume"), "VOLUME", E::Calc, Q, 120, false, true, false, false, MCR_VOLUME))
        .Dup = SDA_QUT;
    p.Si(e.SupportTAXE, Col("Col_TAXEPOIDS", T("Taxe poids"), "TAXEPOIDS", E::Calc, Q, 90, false, true, true,
                            false, MCR_TAXEPOIDS));
    // The per-line weight tax is typed in the column before; this total is closed to typing and
    // summed in the footer. The volume tax pair works the same way.
    Somme(p.Si(e.SupportTAXE, Col("Col_TOTALTAXEPOIDS", T("Total taxe poids"), "TOTALTAXEPOIDS", E::Calc, Q,
                                  90, false, false, true, false, MCR_TAXEPOIDS)));
    p.Si(e.SupportTAXE, Col("Col_TAXEVOLUME", T("Taxe volume"), "TAXEVOLUME", E::Calc, Q, 90, false, true,
                            true, false, MCR_TAXEVOLUME));
    Somme(p.Si(e.SupportTAXE, Col("Col_TOTALTAXEVOLUME", T("Total taxe volume"), "TOTALTAXEVOLUME", E::Calc,
                                  Q, 90, false, false, true, false, MCR_TAXEVOLUME)));
    p.Si(e.SupportLot, Col("Col_NUMLOT", T("lot"), "NUMLOT", E::ComboGrid, {}, 150, false, true, true, true));
    p.Toujours(Col("Col_NUMDOC", T("No Doc"), "NUMDOC", E::Texte, {}, 150, false));
    p.Toujours(Col("Col_REFFOUR", T("Ref four"), "REFFOUR", E::Texte, {}, 150, false, true));
    p.Toujours(Col("Col_DESFOUR", T("Dés four"), "DESFOUR", E::Texte, {}, 400, false, true));
    p.Toujours(Col("Col_PUAFOUR", T("Pua four"), "PUAFOUR", E::Calc, {}, 400, false, true));
    // Document kind 9 replaces the dates and truck weights with a single composition quantity, so
    // a plan holds either these four columns or that one.
    p.Si(P != 9, Col("Col_DATEENTREE", T("Date entrée"), "DATEENTREE", E::Date, {}, 120, false, true, true));
    p.Si(P != 9, Col("Col_DATESORTIE", T("Date sortie"), "DATESORTIE", E::Date, {}, 120, false, true, true));
    p.Si(P != 9, Col("Col_POIDSVIDE", T("Poids à vide"), "POIDSVIDE", E::Calc, Q, 120, false, true, true,
                     false, MCR_CAMION));
    p.Si(P != 9, Col("Col_POIDSCHARGE", T("Poids en charge"), "POIDSCHARGE", E::Calc, Q, 120, false, true,
                     true, false, MCR_CAMION));
    p.Si(P == 9, Col("Col_COMPQUANTITE", T("Qut Compos"), "COMPQUANTITE", E::Calc, Q, 120, false, true, false,
                     false, MCR_QUANTITE));
    p.Toujours(Col("Col_NUMINVENT", T("No Inventaire"), "NUMINVENT", E::Texte, {}, 150, false, true, true));
    p.Si(e.SupportMontant, Col("Col_QUTMAX", T("Qt max"), "QUTMAX", E::Calc, Q, 120, false, true, true));
    p.Toujours(Col("Col_NORDRE", T("No ordre"), "NORDRE", E::Entier, I, 90, true));
    p.Toujours(Col("Col_NORDREDUP", T("No ord dup"), "NORDREDUP", E::Entier, I, 90, false));
    // The document's key is a uuid: it is shown as its text, never as a number.
    TColonneLF &codefact =
        p.Toujours(Col("Col_Codefact", T("Codefact"), "codefact_id", E::Texte, {}, 90, false));
    // Like the type column, the key is hidden and left out of the customisation menu. It must be
    // set before Fin empties the plan.
    codefact.Offerte = false;
    return p.Fin();
}

// A shorter plan than the ordinary one: the designation is plain text, article code and reference
// are left out, and two button columns act on the line.
std::vector<TColonneLF> PlanColonnesCaisseLF(const TEntreePlanLF &e) {
    const int32_t K = e.K, L = e.L;
    // True when the tax-inclusive price is the one the cashier works with. With VAT, K = 1 and L =
    // 0, "Prix" is Col_PUTTC and the hidden Col_Prixuht is called "Prix ht". Without VAT,
    // Col_PUTTC is absent and Col_Prixuht is shown as "Prix".
    const bool T9 = (e.SupportTVA && K != 5) || L == 9;
    const QString &Q = FormatLF::Q, &M = FormatLF::M, &R = FormatLF::R, &I = FormatLF::I;
    TPlan p;
    p.Toujours(Col("Col_typeart", QString(), "TYPEX", E::Entier, {}, 0, false)).Offerte = false;
    p.Toujours(Col("Col_Des", T("Désignation"), "DESIGNATION", E::Texte, {}, 600, true)).Located = true;
    p.Toujours(Col("Col_Unite", T("Unité"), "UNITE", E::Texte, {}, 50, false));
    TColonneLF &action = p.Toujours(Col("Col_Action", T("Action"), "", E::Boutons, {}, 90, true, true));
    action.Located = true;
    // The order of the names is the order of the buttons: add a quantity, then remove one.
    action.Images = {QStringLiteral("ADD_QUANT"), QStringLiteral("DEL_QUANT")};
    p.Toujours(
         Col("Col_Quantite", T("Qut"), "QUANTITE", E::Calc, Q, 120, true, true, true, true, MCR_QUANTITE))
        .Dup = SDA_QUT;
    p.Si(e.SupportTarif, Col("Col_Catprix", T("Tarif appliqué"), "CATPRIX", E::Texte, {}, 150, false));
    if (TColonneLF *c = p.Si(e.SupportTarif, Col("Col_CodeCatPrix", T("Tarif"), "codecatprix_id", E::Combo,
                                                 {}, 150, false, true, true, false, MCR_CODECATPRIX)))
        c->Gauche = true;
    // Can be edited but is not an Enter stop, unlike Col_PUTTC, where Enter does stop.
    Dup(p.Si(e.SupportMontant, Col("Col_Prixuht", T9 ? T("Prix ht") : T("Prix"), "PRIXUHT", E::Calc, M, 150,
                                   !T9, true, true, false, MCR_PRIXUHT)),
        SDA_PRIX);
    p.Si(T9, Col("Col_PUTTC", L == 9 ? T("Coùt revient") : T("Prix"), "PUTTC", E::Calc, M, 150, true, true,
                 true, true, MCR_PRIXTTC));
    p.Si(e.SupportRemiseArt,
         Col("Col_Remise", T("Remise"), "REMISE", E::Calc, R, 90, false, true, true, false, MCR_REMISE));
    if (TColonneLF *c = p.Si(e.SupportRemiseArt, Col("Col_TotalRemise", T("T/remise"), "TOTALREM", E::Calc, M,
                                                     150, false, false, true))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    // Same condition and fields as in the ordinary plan, but the category starts hidden.
    if (e.SupportTVA && K != 5) {
        TColonneLF &tva = p.Toujours(
            Col("Col_TVA", T("TVA"), "codetva_id", E::Lookup, {}, 90, false, true, false, false, MCR_TVA));
        tva.Gauche = true;
        p.Toujours(Col("Col_TauxTVA", T("Taux TVA"), "TVA", E::Calc, FormatLF::P, 90, false));
    }
    // List type 9 must be tested first: it also makes T9 true, so testing T9 earlier would hide
    // the "Valeur mat" caption.
    if (TColonneLF *c = p.Si(e.SupportMontant,
                             Col("Col_Montantht",
                                 L == 9 ? T("Valeur mat")
                                 : T9   ? T("Montant HT")
                                        : T("Montant"),
                                 "MONTANTHT", E::Calc, M, 150, !T9, true, true, false, MCR_MONTANTHT))) {
        c->Dup = SDA_QUT;
        c->SommePied = true;
    }
    if (TColonneLF *c = p.Si(e.SupportTVA || L == 9,
                             Col("Col_MONTANTTC", L == 9 ? T("Valuer entrée") : T("Montant"), "MONTANTTC",
                                 E::Calc, M, 150, true, true, true, false, MCR_MONTANTTC))) {
        c->Dup = SDA_PRIX;
        c->SommePied = true;
    }
    // The store stock is labelled simply "Stock" and depends on stock support alone, without the
    // store switch that the ordinary plan requires.
    p.Si(e.SupportStock, Col("Col_Stockmag", T("Stock"), "STOCKMAG", E::Calc, Q, 120, true));
    // The lot is only displayed here; the ordinary plan offers a list to choose it from.
    p.Si(e.SupportLot, Col("Col_NUMLOT", T("Lot"), "NUMLOT", E::Texte, {}, 150, true, false, true, false));
    p.Toujours(Col("Col_NORDRE", T("Ordre"), "NORDRE", E::Entier, I, 90, true));
    p.Toujours(Col("Col_NORDREDUP", T("Ord dup"), "NORDREDUP", E::Entier, I, 90, false));
    TColonneLF &del = p.Toujours(Col("Col_DelArt", T("Sup Article"), "", E::Boutons, {}, 90, true, true));
    del.Located = true;
    // Deleting the article has its own column at the far end, away from the quantity buttons.
    del.Images = {QStringLiteral("DEL_ARTICLE")};
    return p.Fin();
}

// The match is exact and case-sensitive, so "Col_Codeabarre" does not find "Col_Codeabarre2". The
// pointer leads into APlan and holds only while that vector lives unchanged, so do not pass a
// temporary and keep the result.
const TColonneLF *TrouverColonneLF(const std::vector<TColonneLF> &APlan, const QString &ASuffixe) {
    for (const TColonneLF &c : APlan)
        if (c.Suffixe == ASuffixe)
            return &c;
    return nullptr;
}

// The groups are tested separately and share no suffix, so no name appears twice. With all four
// supports on, the tariff right granted and the price right refused, the list has 7 + 2 + 2 = 11
// names. It does not consult the plan, so it can name a column the plan left out.
QStringList ColonnesSansDroitLF(const TDroitsLF &d) {
    QStringList off;
    if (d.SupportTarif && !d.CanModifTarif)
        off << QStringLiteral("Col_CodeCatPrix");
    if (d.SupportMontant && !d.canModifPrix)
        off << QStringLiteral("Col_Prixuht") << QStringLiteral("Col_PUTTC") << QStringLiteral("Col_PUVCARTON")
            << QStringLiteral("Col_TVA") << QStringLiteral("Col_TAXE") << QStringLiteral("Col_Montantht")
            << QStringLiteral("Col_MONTANTTC");
    // Any one of the three reasons closes both discount columns. RaisonRemiseFermeeLF tests the
    // same three, so a reason added here needs its message there.
    if (d.SupportRemiseArt && (d.RemiseVerrouillee || !d.canModifPrix || !d.RemiseAppliquee))
        off << QStringLiteral("Col_Remise") << QStringLiteral("Col_TotalRemise");
    if (d.CanShowCump && !d.canModifPrix)
        off << QStringLiteral("Col_Marge") << QStringLiteral("Col_Margep");
    return off;
}

QString RaisonRemiseFermeeLF(const TDroitsLF &d) {
    if (!d.SupportRemiseArt)
        return QString();
    // The first matching reason is the one reported, so a missing category takes precedence over a
    // lock, and a lock over a missing price right.
    if (!d.RemiseAppliquee)
        return QStringLiteral(
            "Remise non appliquée : aucune catégorie de remise n'est choisie pour ce document.");
    if (d.RemiseVerrouillee)
        return QStringLiteral("Remise verrouillée par sa catégorie de remise.");
    if (!d.canModifPrix)
        return QStringLiteral("Vous n'avez pas le droit de modifier les prix.");
    return QString();
}

TSigneStock SigneStockLF(bool ASortie, double AStock, int AFlgcarton, double AQutcarton, double AQutsachet,
                         double AQutpalette, double AQuantite, bool AStockNegatifPermis) {
    // Lists that do not take stock out can never run short, so they get no sign.
    if (!ASortie)
        return TSigneStock::Aucun;
    // A packing size of zero counts as one, otherwise the multiplication would turn any stock into
    // zero and mark the line as short.
    const auto unites = [](double n) { return n == 0 ? 1.0 : n; };
    double s = AStock;
    // Brings the stock to units, the measure of AQuantite. With AFlgcarton 1, 3 cartons of 12
    // become 36 units: a line of 30 leaves 6 and is green, while a line of 40 leaves -4 and is
    // orange or red.
    switch (AFlgcarton) {
    case 1:
        s *= unites(AQutcarton);
        break;
    case 2:
        s *= unites(AQutsachet);
        break;
    case 3:
        s *= unites(AQutpalette);
        break;
    // Any other flag means the stock is already counted in units.
    default:
        break;
    }
    // A zero or negative quantity takes nothing out, so the line is left unmarked even if the
    // stock is already negative.
    if (AQuantite <= 0)
        return TSigneStock::Aucun;
    // Using up the stock exactly is still green: 36 units for a line of 36 leaves 0.
    if (s - AQuantite >= 0)
        return TSigneStock::Vert;
    // Both colours mean the stock does not cover the line; the permission for negative stock only
    // decides which one is shown.
    return AStockNegatifPermis ? TSigneStock::Orange : TSigneStock::Rouge;
}

QString ImageSigneStock(TSigneStock ASigne) {
    switch (ASigne) {
    case TSigneStock::Vert:
        return QStringLiteral("SBVERT");
    case TSigneStock::Orange:
        return QStringLiteral("SBORANGE");
    case TSigneStock::Rouge:
        return QStringLiteral("SBROUGE");
    // Covers Aucun, for which the empty name means no image.
    default:
        return QString();
    }
}
