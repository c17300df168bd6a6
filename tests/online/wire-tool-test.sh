#!/usr/bin/env bash
# Checks gomoku-wire's commands, outputs and exit statuses. Usage: wire-tool-test.sh GOMOKU_WIRE
set -u
WIRE="$1"
KEY="TestKey-16-bytes"  # test-only key
failures=0

check() {  # check NAME EXPECTED_STATUS EXPECTED_OUTPUT_PATTERN -- command...
    local name="$1" status="$2" pattern="$3"
    shift 4
    local output
    output="$("$@" 2>&1)"
    local got=$?
    if [ "$got" -ne "$status" ] || ! grep -Eq -- "$pattern" <<<"$output"; then
        echo "FAIL $name: status $got (want $status), output:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

exact() {  # exact NAME EXPECTED_OUTPUT -- command...: status 0 and the whole output as given
    local name="$1" want="$2"
    shift 3
    local output
    output="$("$@" 2>&1)"
    local got=$?
    if [ "$got" -ne 0 ] || [ "$output" != "$want" ]; then
        echo "FAIL $name: status $got, output:"
        echo "$output"
        failures=$((failures + 1))
    fi
}

exact "turn request" '03 02 00 00 07 08' -- "$WIRE" encode TurnRequest TurnX=7 TurnY=8
exact "chat request" '03 07 00 00 00 00 00 FF 02 68 69' -- "$WIRE" encode ChatRequest RequestCode=255 Message=hi
exact "turn response" '{
  "name": "TurnResponse",
  "key": 767,
  "enciphered": false,
  "fields": {
    "ResponseCode": 1,
    "TurnX": 7,
    "TurnY": 8,
    "UserId": "abc"
  }
}' -- "$WIRE" decode 03 02 00 00 00 00 00 01 07 08 03 61 62 63
check "hex without spaces" 0 '"UserId": "abc"' -- "$WIRE" decode 0302000000000001070803616263

signIn="$("$WIRE" encode SignInRequest RequestCode=1 DeviceId=d-1 DeviceName=Phone Name=Khách --key "$KEY")"
check "sign-in header" 0 '^01 01 01 00( [0-9A-F]{2}){16,}$' -- echo "$signIn"
check "sign-in decoded by the server side" 0 '"Name": "Khách"' -- "$WIRE" decode $signIn --outgoing --key "$KEY"
check "sign-in without the key" 1 '^dropped: .*decipher' -- "$WIRE" decode $signIn --outgoing
check "an empty enciphered payload needs no key" 1 'left$' -- "$WIRE" decode 01 01 01 00 --outgoing
check "sign-in encode needs a key" 2 'enciphered' -- "$WIRE" encode SignInRequest

check "truncated chat is dropped" 1 '^dropped: ChatResponse' -- "$WIRE" decode 03 07 00 00 00 00 00 FF
check "truncated number says how short" 1 '^dropped: CreateRoomResponse.ResponseCode: int needs 4 bytes, 1 left$' -- \
    "$WIRE" decode 02 01 00 00 07
check "unknown key is a silent drop" 1 '^dropped \(silently\)' -- "$WIRE" decode 03 0C 00 00
check "unknown message" 2 'unknown message "Nope"' -- "$WIRE" encode Nope
check "unknown field" 2 'unknown field "TurnZ"' -- "$WIRE" encode TurnRequest TurnZ=1
check "value out of range" 2 'not a byte' -- "$WIRE" encode TurnRequest TurnX=256
check "bad hex" 2 'hex' -- "$WIRE" decode 03 0
check "decode without bytes" 2 'hex' -- "$WIRE" decode
check "unknown option" 2 'unknown option "--outgoin"' -- "$WIRE" decode 03 02 00 00 07 08 --outgoin
check "unknown command" 2 'usage' -- "$WIRE" frobnicate
check "list" 0 'UserUd string' -- "$WIRE" list

[ "$failures" -eq 0 ] && echo "gomoku-wire: all checks passed"
exit $((failures > 0))
