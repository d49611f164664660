// The start-up check of the deployment secret, and its rotation.
#include "server/service/deployment_secret.h"

namespace bp::server {

namespace {

// The fingerprint is 64 hex digits; its start is enough to tell secrets apart in a message.
constexpr std::size_t kShownFingerprintDigits = 12;

std::string refusal(const SecretRecord& record) {
    return "refusing to start: this database was set up with another secret (fingerprint " +
           record.fingerprint.substr(0, kShownFingerprintDigits) +
           "...). Start with that secret (--secret-file or BOBBLEPIP_SECRET), or, to change to this one, "
           "give the recorded secret with --previous-secret-file (docs/server.md, \"Rotating the secret\")";
}

// The keys of a database whose record names `settings.secret`.
std::optional<SecretKeys> keysFor(const SecretRecord& record, const SecretSettings& settings, std::string& error) {
    // The constructor also sets idKey to this secret, which is right only before the first
    // rotation; from generation 1 on the sealed key replaces it.
    SecretKeys keys(settings.secret);
    keys.generation = record.generation;
    if (record.generation > 0) {
        const auto idKey = Credentials::openIdKey(settings.secret, record.sealedIdKey);
        if (!idKey) {
            error = "refusing to start: the database's key of the custom-ID hashes does not open with this secret";
            return std::nullopt;
        }
        keys.idKey = *idKey;
    }
    if (settings.previous) {
        // The database holds only a fingerprint of the previous secret, so its tickets are
        // accepted only while it is still passed in at each start.
        if (Credentials::fingerprint(*settings.previous) != record.previousFingerprint) {
            error = "refusing to start: --previous-secret-file names a secret this database was not rotated from";
            return std::nullopt;
        }
        keys.previousSecret = settings.previous;
        // Taken from the record, not from now plus the window, so a restart does not prolong it.
        keys.previousUntil = record.previousAcceptedUntil;
    }
    return keys;
}

}  // namespace

std::optional<SecretKeys> establishSecret(Storage& storage, const SecretSettings& settings, UtcTime now, std::string& error) {
    const std::string fingerprint = Credentials::fingerprint(settings.secret);
    auto record = storage.secretRecord();
    // What claimSecret returns is checked like a record read from the database, so a claim that
    // yields another secret's record leads to the refusal or rotation below.
    if (!record) record = storage.claimSecret(SecretRecord{fingerprint, 0, "", "", {}});
    if (record->fingerprint == fingerprint) return keysFor(*record, settings, error);
    if (!settings.previous || Credentials::fingerprint(*settings.previous) != record->fingerprint) {
        error = refusal(*record);
        return std::nullopt;
    }
    const std::string& previous = *settings.previous;
    // Before the first rotation the previous secret is itself the inner key. Later it only opens
    // the sealed one, and a failure to open ends in the refusal below.
    const std::string idKey = record->generation == 0 ? previous : Credentials::openIdKey(previous, record->sealedIdKey).value_or("");
    if (idKey.empty()) {
        error = "refusing to start: the database's key of the custom-ID hashes does not open with the previous secret";
        return std::nullopt;
    }
    // Going from secret A to B stores generation 1 with A sealed under B; going on to C opens A
    // with B and stores generation 2 with A sealed under C, so the inner hashes never change.
    const SecretRecord next{fingerprint, record->generation + 1, Credentials::sealIdKey(settings.secret, idKey),
                            record->fingerprint, now + settings.rotationWindow};
    // The stored hashes still have the old generation's form, so this is the number before the
    // increment.
    const int generation = record->generation;
    const bool rotated = storage.rotateSecret(record->fingerprint, next, [&](const std::string& stored) {
        return Credentials::rekeyedHash(stored, generation, previous, settings.secret);
    });
    // Another instance may have rotated first; then the record names this secret already.
    record = rotated ? next : storage.secretRecord();
    if (!record || record->fingerprint != fingerprint) {
        error = "refusing to start: the secret changed while this instance rotated it; start it again";
        return std::nullopt;
    }
    return keysFor(*record, settings, error);
}

}  // namespace bp::server
