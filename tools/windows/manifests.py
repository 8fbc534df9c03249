#!/usr/bin/env python3
"""The package managers' manifests of the Windows package.

    manifests.py --version V --publisher P --url URL SETUP.exe PORTABLE.zip OUT-FOLDER
    manifests.py --check SETUP.exe PORTABLE.zip OUT-FOLDER

Writes (or, with --check, reads back) a winget manifest set for the installer
(OUT/winget/: version, installer and ru-RU default locale, schema 1.6.0) and
a Scoop manifest for the portable zip (OUT/scoop/orvella.json). The files
are to be published at URL/download/; nothing is uploaded. The check parses
the YAML and the JSON, compares the hashes with the files and looks for the
fields each schema requires.
"""

import argparse
import hashlib
import json
import os
import sys

IDENTIFIER = "Orvella.Orvella"
# The name of the installer's key under ...\CurrentVersion\Uninstall.
PRODUCT_CODE = "Orvella"
MANIFEST_VERSION = "1.6.0"
SCHEMA = "https://aka.ms/winget-manifest.{kind}.1.6.0.schema.json"
DESCRIPTION = "Музыка дневников: поиск, прослушивание и сохранение треков"

# What the schemas require (winget 1.6.0; Scoop's schema.json).
WINGET_REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                      "License", "ShortDescription", "ManifestType", "ManifestVersion"],
}
WINGET_INSTALLER_REQUIRED = ["Architecture", "InstallerType", "InstallerUrl", "InstallerSha256"]
SCOOP_REQUIRED = ["version", "homepage", "license"]


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def yaml_text(kind, fields):
    """A flat YAML document; values are quoted as JSON strings (valid YAML)."""
    lines = [f"# yaml-language-server: $schema={SCHEMA.format(kind=kind)}"]

    def emit(value, indent):
        pad = "  " * indent
        for key, item in value.items():
            if isinstance(item, dict):
                lines.append(f"{pad}{key}:")
                emit(item, indent + 1)
            elif isinstance(item, list):
                lines.append(f"{pad}{key}:")
                for element in item:
                    if not isinstance(element, dict):
                        lines.append(f"{pad}- {scalar(element)}")
                        continue
                    first = True
                    for k, v in element.items():
                        prefix = f"{pad}- " if first else f"{pad}  "
                        first = False
                        if isinstance(v, dict):
                            lines.append(f"{prefix}{k}:")
                            emit(v, indent + 2)
                        else:
                            lines.append(f"{prefix}{k}: {scalar(v)}")
            else:
                lines.append(f"{pad}{key}: {scalar(item)}")

    emit(fields, 0)
    return "\n".join(lines) + "\n"


def scalar(value):
    return json.dumps(value, ensure_ascii=False) if isinstance(value, str) else str(value)


def write(args):
    setup_name, zip_name = os.path.basename(args.setup), os.path.basename(args.zip)
    base = args.url.rstrip("/") + "/download/"
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": args.version}
    winget = os.path.join(args.out, "winget")
    scoop = os.path.join(args.out, "scoop")
    os.makedirs(winget, exist_ok=True)
    os.makedirs(scoop, exist_ok=True)
    documents = {
        "version": dict(common, DefaultLocale="ru-RU", ManifestType="version",
                        ManifestVersion=MANIFEST_VERSION),
        "installer": dict(common, InstallerType="nullsoft", Scope="user",
                          InstallModes=["interactive", "silent", "silentWithProgress"],
                          InstallerSwitches={"Silent": "/S", "SilentWithProgress": "/S",
                                             "InstallLocation": "/D=<INSTALLPATH>"},
                          UpgradeBehavior="install",
                          ProductCode=PRODUCT_CODE,
                          AppsAndFeaturesEntries=[{"DisplayName": "Orvella", "Publisher": args.publisher,
                                                   "DisplayVersion": args.version,
                                                   "ProductCode": PRODUCT_CODE}],
                          Installers=[{"Architecture": "x64", "InstallerUrl": base + setup_name,
                                       "InstallerSha256": sha256(args.setup).upper()}],
                          ManifestType="installer", ManifestVersion=MANIFEST_VERSION),
        "defaultLocale": dict(common, PackageLocale="ru-RU", Publisher=args.publisher,
                              PackageName="Orvella", PackageUrl=args.url, License="MIT",
                              ShortDescription=DESCRIPTION, ManifestType="defaultLocale",
                              ManifestVersion=MANIFEST_VERSION),
    }
    names = {"version": f"{IDENTIFIER}.yaml", "installer": f"{IDENTIFIER}.installer.yaml",
             "defaultLocale": f"{IDENTIFIER}.locale.ru-RU.yaml"}
    for kind, fields in documents.items():
        with open(os.path.join(winget, names[kind]), "w", encoding="utf-8") as f:
            f.write(yaml_text(kind, fields))
    manifest = {
        "version": args.version,
        "description": DESCRIPTION,
        "homepage": args.url,
        "license": "MIT",
        "url": base + zip_name,
        "hash": sha256(args.zip),
        "extract_dir": "Orvella",
        "bin": ["orvella-cli.exe", "orvella.exe"],
        "shortcuts": [["orvella.exe", "Orvella"]],
    }
    with open(os.path.join(scoop, "orvella.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=4)
        f.write("\n")


def lacking(what, required, document):
    """The failure that names the required fields document has not, if any."""
    missing = [k for k in required if k not in document]
    return [f"{what}: no {', '.join(missing)}"] if missing else []


def wrong_file(what, document, hash_key, url_key, path, kind):
    """The failures of a manifest whose hash or address is not of the file at path."""
    failures = []
    if document.get(hash_key, "").lower() != sha256(path):
        failures.append(f"{what}: {hash_key} is not the {kind}'s")
    if not document.get(url_key, "").endswith("/" + os.path.basename(path)):
        failures.append(f"{what}: {url_key} {document.get(url_key)} names another file")
    return failures


def check(args):
    import yaml  # Debian's python3-yaml

    failures = []
    winget = os.path.join(args.out, "winget")
    kinds = {}
    for name in sorted(os.listdir(winget)):
        with open(os.path.join(winget, name), encoding="utf-8") as f:
            document = yaml.safe_load(f)
        kinds[document.get("ManifestType")] = document
        failures += lacking(f"winget {name}", WINGET_REQUIRED.get(document.get("ManifestType"), ["ManifestType"]),
                            document)
    if sorted(kinds) != sorted(WINGET_REQUIRED):
        failures.append(f"winget: manifests {sorted(kinds)}, want {sorted(WINGET_REQUIRED)}")
    installer = kinds.get("installer", {})
    for entry in installer.get("Installers", []):
        entry = dict(installer, **entry)
        failures += lacking("winget installer", WINGET_INSTALLER_REQUIRED, entry)
        failures += wrong_file("winget installer", entry, "InstallerSha256", "InstallerUrl", args.setup, "installer")
    wanted = {"InstallerType": "nullsoft", "Scope": "user", "ProductCode": PRODUCT_CODE}
    for key, value in wanted.items():
        if installer.get(key) != value:
            failures.append(f"winget installer: {key} is {installer.get(key)!r}, want {value!r}")
    if installer.get("InstallerSwitches", {}).get("Silent") != "/S":
        failures.append("winget installer: no silent switch /S")
    versions = {d.get("PackageVersion") for d in kinds.values()}
    if len(versions) != 1:
        failures.append(f"winget: the manifests name versions {versions}")

    with open(os.path.join(args.out, "scoop", "orvella.json"), encoding="utf-8") as f:
        scoop = json.load(f)
    failures += lacking("scoop", SCOOP_REQUIRED, scoop)
    failures += wrong_file("scoop", scoop, "hash", "url", args.zip, "zip")
    if sorted(scoop.get("bin", [])) != ["orvella-cli.exe", "orvella.exe"]:
        failures.append(f"scoop: bin is {scoop.get('bin')}")
    if scoop.get("extract_dir") != "Orvella" or not scoop.get("shortcuts"):
        failures.append("scoop: no extract_dir Orvella or no shortcuts")
    if scoop.get("version") not in versions:
        failures.append(f"scoop: version {scoop.get('version')} differs from winget's {versions}")
    for failure in failures:
        print("FAIL:", failure)
    print("manifests: " + ("winget and Scoop as required" if not failures else f"{len(failures)} wrong"))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--version")
    parser.add_argument("--publisher")
    parser.add_argument("--url")
    parser.add_argument("setup")
    parser.add_argument("zip")
    parser.add_argument("out")
    args = parser.parse_args()
    if args.check:
        return check(args)
    if not (args.version and args.publisher and args.url):
        parser.error("--version, --publisher and --url are needed to write")
    write(args)
    return 0


if __name__ == "__main__":
    sys.exit(main())
