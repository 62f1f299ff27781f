/*
 * Stores, finds, changes and removes secrets in the desktop keyring through blocking libsecret
 * calls. AccountUsable first turns away keys that D-Bus could not carry, and Failed turns a GError
 * into a log line and KEYCHAIN_FAILED. The same schema and the same pair of attributes select
 * items throughout, so what Add stores the other methods find. IsReachable stands apart: it asks
 * the bus daemon alone, through AskBus, without libsecret.
 */
#include "client/settings/SecretServiceKeychain.h"

#include "log/QVLog.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace {

// Items of secret-tool and other programs carry no schema name of ours:
// match on the attributes alone.
const SecretSchema kSchema = {
    "com.vortelune.player.Setting",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

const char kSecretsName[] = "org.freedesktop.secrets";

// The NUL test matters because the key is later passed as c_str(), which ends at the first NUL: a
// key of "a", NUL, "b" would otherwise select the item of "a".
bool AccountUsable(const std::string& account, const char* operation) {
    if (account.find('\0') == std::string::npos && g_utf8_validate(account.data(), account.size(), nullptr))
        return true;
    QVLogLine(ERROR, "SecretServiceKeychain::%s: a setting key that is not UTF-8 text cannot be stored", operation);
    return false;
}

// Takes ownership of error, which may be null; callers must not use the pointer again.
int Failed(GError* error, const char* operation) {
    QVLogLine(ERROR, "SecretServiceKeychain::%s: %s", operation, error ? error->message : "failed");
    if (error)
        g_error_free(error);
    return KEYCHAIN_FAILED;
}

// One boolean-returning bus call; false on any failure.
bool AskBus(GDBusConnection* bus, const char* method, GVariant* arguments, const GVariantType* type, GVariant** reply) {
    // On true the caller owns *reply and must unref it; on false it is null. The call waits at
    // most 5000 ms, and a reply of another type than `type` counts as a failure.
    GError* error = nullptr;
    *reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                         method, arguments, type, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (error)
        g_error_free(error);
    return *reply != nullptr;
}

} // namespace

SecretServiceKeychain::SecretServiceKeychain(std::string service) : m_service(std::move(service)) {}

bool SecretServiceKeychain::IsReachable() {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        QVLogLine(WARNING, "SecretServiceKeychain::IsReachable: no session bus: %s",
                  error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        return false;
    }
    bool reachable = false;
    GVariant* reply = nullptr;
    if (AskBus(bus, "NameHasOwner", g_variant_new("(s)", kSecretsName), G_VARIANT_TYPE("(b)"), &reply)) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        reachable = owned;
        g_variant_unref(reply);
    }
    // A keyring that is installed but not running owns no name yet, though the bus can start it on
    // first use; it shows up in this list.
    if (!reachable && AskBus(bus, "ListActivatableNames", nullptr, G_VARIANT_TYPE("(as)"), &reply)) {
        GVariantIter* names = nullptr;
        const gchar* name = nullptr;
        g_variant_get(reply, "(as)", &names);
        // With "&s" the name is borrowed from the reply, not copied: it needs no free, but must
        // not be used once the reply is released.
        while (!reachable && g_variant_iter_next(names, "&s", &name))
            reachable = g_strcmp0(name, kSecretsName) == 0;
        g_variant_iter_free(names);
        g_variant_unref(reply);
    }
    g_object_unref(bus);
    return reachable;
}

int SecretServiceKeychain::CopyMatching(const std::string& account, std::string* data) {
    if (!AccountUsable(account, "CopyMatching"))
        return KEYCHAIN_FAILED;
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(&kSchema, nullptr, &error, "service", m_service.c_str(),
                                                            "account", account.c_str(), nullptr);
    // A null value means either an error or no such item, so the error is looked at first.
    if (error)
        return Failed(error, "CopyMatching");
    if (!value)
        return KEYCHAIN_ITEM_NOT_FOUND;
    if (data) {
        gsize length = 0;
        // A binary secret may hold NULs; assigning by length keeps them.
        const gchar* bytes = secret_value_get(value, &length);
        data->assign(bytes, length);
    }
    secret_value_unref(value);
    return KEYCHAIN_SUCCESS;
}

int SecretServiceKeychain::Add(const std::string& account, const std::string& data) {
    if (!AccountUsable(account, "Add"))
        return KEYCHAIN_FAILED;
    // The explicit length lets the value contain NULs; a negative one would make libsecret measure
    // up to the first NUL.
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
    const std::string label = "Vortelune setting " + account;
    GError* error = nullptr;
    gboolean stored =
        secret_password_store_binary_sync(&kSchema, SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &error,
                                          "service", m_service.c_str(), "account", account.c_str(), nullptr);
    secret_value_unref(value);
    if (!stored)
        return Failed(error, "Add");
    return KEYCHAIN_SUCCESS;
}

// Sets the secret of every item with the two attributes, whoever stored it
// (a store with replacement would match on the schema name as well and
// could leave another program's item beside a new one).
int SecretServiceKeychain::Update(const std::string& account, const std::string& data) {
    if (!AccountUsable(account, "Update"))
        return KEYCHAIN_FAILED;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (!service)
        return Failed(error, "Update");
    GHashTable* attributes =
        secret_attributes_build(&kSchema, "service", m_service.c_str(), "account", account.c_str(), nullptr);
    // SECRET_SEARCH_ALL returns every match, not just one; SECRET_SEARCH_UNLOCK unlocks locked
    // matches, which may prompt the user.
    GList* items = secret_service_search_sync(service, &kSchema, attributes,
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK),
                                              nullptr, &error);
    g_hash_table_unref(attributes);
    // The list is null both when nothing matches and when the search fails; the error check below
    // then overrides "not found".
    int status = items ? KEYCHAIN_SUCCESS : KEYCHAIN_ITEM_NOT_FOUND;
    if (error)
        status = Failed(error, "Update");
    SecretValue* value = secret_value_new(data.data(), static_cast<gssize>(data.size()), "application/octet-stream");
    // Stops at the first item that fails; items before it keep the new value. Ending there also
    // keeps `error`, already freed by Failed, from being passed on again.
    for (GList* l = items; l && status == KEYCHAIN_SUCCESS; l = l->next) {
        if (!secret_item_set_secret_sync(SECRET_ITEM(l->data), value, nullptr, &error))
            status = Failed(error, "Update");
    }
    secret_value_unref(value);
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return status;
}

int SecretServiceKeychain::Delete(const std::string& account) {
    if (!AccountUsable(account, "Delete"))
        return KEYCHAIN_FAILED;
    GError* error = nullptr;
    gboolean removed = secret_password_clear_sync(&kSchema, nullptr, &error, "service", m_service.c_str(), "account",
                                                  account.c_str(), nullptr);
    // FALSE stands for both "nothing removed" and a failure; only the error tells them apart.
    if (error)
        return Failed(error, "Delete");
    return removed ? KEYCHAIN_SUCCESS : KEYCHAIN_ITEM_NOT_FOUND;
}
