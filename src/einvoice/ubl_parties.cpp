#include "einvoice/ubl_parties.h"

#include "einvoice/ubl_figures.h"

void write_address(UblXml& ubl, const char* element, const Party& party)
{
    ubl.open(element);
    ubl.value("StreetName", address_line(party.address));
    ubl.value("CityName", party.city);
    ubl.value("PostalZone", party.zip_code);
    if (!party.country_code.trimmed().isEmpty()) {
        ubl.open("Country");
        ubl.value("IdentificationCode", party.country_code.trimmed().toUpper());
        ubl.close();
    }
    ubl.close();
}

namespace {

void write_party(UblXml& ubl, const Party& party, EinvoiceProfile profile, bool vat_ids, bool seller)
{
    ubl.open("Party");
    // Serbian SEF finds a party by its PIB; elsewhere the e-mail address reaches it.
    if (profile == EinvoiceProfile::Sef)
        ubl.value("EndpointID", serbian_pib(party.tax_id), "schemeID", QStringLiteral("9948"));
    else if (profile == EinvoiceProfile::Peppol) {
        // The network finds a party by its VAT number under its country's scheme.
        if (const std::optional<PeppolEndpoint> endpoint = peppol_endpoint(party))
            ubl.value("EndpointID", endpoint->id, "schemeID", endpoint->scheme);
    } else
        ubl.value("EndpointID", party.email, "schemeID", QStringLiteral("EM"));
    const QString vat_id = profile == EinvoiceProfile::Sef && !serbian_pib(party.tax_id).isEmpty()
        ? QStringLiteral("RS") + serbian_pib(party.tax_id)
        : vat_identifier(party.tax_id, party.country_code);
    // Outside the scope of VAT, or a buyer's tax number (EN 16931 gives a buyer no BT-32): its identifier.
    if ((!vat_ids || (!seller && vat_id.isEmpty())) && !party.tax_id.trimmed().isEmpty()) {
        ubl.open("PartyIdentification");
        ubl.value("ID", party.tax_id);
        ubl.close();
    }
    // A Serbian public-sector buyer: its JBKJS, as the Ministry's public procurement example writes it.
    if (profile == EinvoiceProfile::Sef && !seller && !party.public_funds_id.trimmed().isEmpty()) {
        ubl.open("PartyIdentification");
        ubl.value("ID", QStringLiteral("JBKJS:") + party.public_funds_id.trimmed());
        ubl.close();
    }
    ubl.open("PartyName");
    ubl.value("Name", legal_name_of(party));
    ubl.close();
    write_address(ubl, "PostalAddress", party);
    if (vat_ids && !vat_id.isEmpty()) {
        ubl.open("PartyTaxScheme");
        ubl.value("CompanyID", vat_id);
        ubl.open("TaxScheme");
        ubl.value("ID", QStringLiteral("VAT"));
        ubl.close();
        ubl.close();
    }
    // The seller's tax number (BT-32), never passed off as a VAT number: a German Steuernummer.
    const QString tax_number = seller && vat_ids && profile != EinvoiceProfile::Sef ? tax_registration_of(party) : QString();
    if (!tax_number.isEmpty()) {
        ubl.open("PartyTaxScheme");
        ubl.value("CompanyID", tax_number);
        ubl.open("TaxScheme");
        ubl.value("ID", QStringLiteral("FC"));
        ubl.close();
        ubl.close();
    }
    ubl.open("PartyLegalEntity");
    ubl.value("RegistrationName", legal_name_of(party));
    ubl.value("CompanyID", party.registration_number);
    ubl.close();
    const QString& contact = party.contact_name;
    if (!(contact + party.phone + party.email).trimmed().isEmpty()) {
        ubl.open("Contact");
        ubl.value("Name", contact);
        ubl.value("Telephone", party.phone);
        ubl.value("ElectronicMail", party.email);
        ubl.close();
    }
    ubl.close();
}

} // namespace

void write_seller(UblXml& ubl, const Party& seller, EinvoiceProfile profile, bool vat_ids)
{
    ubl.open("AccountingSupplierParty");
    write_party(ubl, seller, profile, vat_ids, true);
    ubl.close();
}

void write_buyer(UblXml& ubl, const Party& buyer, EinvoiceProfile profile, bool vat_ids)
{
    ubl.open("AccountingCustomerParty");
    write_party(ubl, buyer, profile, vat_ids, false);
    ubl.close();
}
