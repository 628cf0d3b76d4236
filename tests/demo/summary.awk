# Boils the log of an unattended run down to what it found, and what it did about it.
BEGIN { FS = " *[|] *" }

/^\{matcher_print/ { ranking = !seen++; if (ranking) print "Drivers found, best first:" }
/^\}matcher_print/ { ranking = 0 }
ranking && /^DeviceInfo/ { device = ""; place = 0 }
ranking && /^  Name:/ && device == "" { device = $0; sub(/^ *Name: */, "", device) }
# An incompatible driver is worth a line only when there is no other.
ranking && (/^  [12] \|/ || /^  0 \|/ && !place) {
    if (!place++) print "\n  " device
    printf "    %d. %-10s %10s  %-22s %s: %s\n", place, $12, $3, verdict($1 + 0, $6), $8, $10
}

# The loader's progress marks have no line ends, and may stand before a line of the installer.
/Install32 / { split($0, quoted, "'"); id = quoted[2] }
id && /Ret [0-9-]+\(/ {
    results = results sprintf("  %-24s %s\n", id, /Ret 1\(/ ? "installed" : "FAILED, " $0)
    id = ""
}

END { printf "\nInstallation:\n%s", results }

# The status is in hexadecimal: the date bits are its second digit from the right, the score bits its last.
function verdict(compatible, status,    date, score) {
    if (!compatible) return "incompatible"
    date = substr(status, length(status) - 1, 1)
    score = substr(status, length(status))
    if (date == "1") return "device lacks a driver"
    return (date == "2" ? "newer" : date == "4" ? "current" : "older") \
           (score == "1" ? ", better match" : score == "4" ? ", worse match" : "")
}
