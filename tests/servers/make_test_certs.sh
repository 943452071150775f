#!/bin/sh
# Makes throwaway TLS material for the transport tests in the directory given:
#   ca.pem, ca.key           a test certificate authority
#   server.pem, server.key   a server certificate it signed, valid for the address 127.0.0.1 only
#                            (so "localhost" fails host name verification)
#   other-ca.pem             an unrelated authority that signed nothing the server shows
#   client.pem, client.key   a client certificate the test authority signed, for servers that
#                            ask for one; client-locked.key is its key under the pass phrase
#                            that client.pass holds (made up here)
# The keys are EC P-256 (instant to make) and the certificates live for two days.
set -eu
dir=$1
cd "$dir"
curve="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1"
openssl req -x509 $curve -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Quillet Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req $curve -nodes -keyout server.key -out server.csr -subj "/CN=Quillet Test Server" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
    -extfile server.ext 2>/dev/null
openssl req -x509 $curve -nodes -keyout other-ca.key -out other-ca.pem -days 2 -subj "/CN=Quillet Other CA" 2>/dev/null
openssl req $curve -nodes -keyout client.key -out client.csr -subj "/CN=Quillet Test Client" 2>/dev/null
printf 'basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=clientAuth\n' > client.ext
openssl x509 -req -in client.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out client.pem -days 2 \
    -extfile client.ext 2>/dev/null
openssl rand -hex 12 > client.pass
openssl pkey -in client.key -aes256 -passout file:client.pass -out client-locked.key 2>/dev/null
