#!/usr/bin/env bash
# deploy/tavrin-portal.nginx.conf made runnable as a test's own nginx: its
# ports, certificate and data folder replaced, inside a main configuration
# that keeps every file nginx writes in DIR. Start it with
#   nginx -c DIR/nginx.conf -e DIR/nginx-error.log
#
#   make-test-nginx.sh DIR HTTPS_PORT HTTP_PORT PORTAL_PORT DATA_DIR CERT_DIR
# (CERT_DIR holds server.pem and server.key, see make-test-ca.sh)
set -euo pipefail
dir=$1 https_port=$2 http_port=$3 portal_port=$4 data=$5 certs=$6
site="$(cd "$(dirname "$0")/.." && pwd)/tavrin-portal.nginx.conf"
mkdir -p "$dir/temp" "$dir/www"
dir=$(realpath "$dir") data=$(realpath -m "$data") certs=$(realpath "$certs")
sed -e "s|listen 443 ssl http2;|listen 127.0.0.1:$https_port ssl http2;|" \
    -e "s|listen \[::\]:443 ssl http2;||" \
    -e "s|listen 80;|listen 127.0.0.1:$http_port;|" \
    -e "s|listen \[::\]:80;||" \
    -e "s|server 127.0.0.1:8080;|server 127.0.0.1:$portal_port;|" \
    -e "s|/etc/letsencrypt/live/portal.example.com/fullchain.pem|$certs/server.pem|" \
    -e "s|/etc/letsencrypt/live/portal.example.com/privkey.pem|$certs/server.key|" \
    -e "s|/var/lib/tavrin-portal/|$data/|g" \
    -e "s|/var/www/html|$dir/www|" \
    "$site" >"$dir/site.conf"
# As root, nginx's workers would become "nobody", who cannot read a test's
# private temporary folders.
user=""
[[ $(id -u) -eq 0 ]] && user="user root;"
cat >"$dir/nginx.conf" <<CONF
$user
daemon off;
worker_processes 1;
pid $dir/nginx.pid;
error_log $dir/nginx-error.log warn;
events { worker_connections 256; }
http {
    include /etc/nginx/mime.types;
    access_log $dir/nginx-access.log;
    client_body_temp_path $dir/temp/body;
    proxy_temp_path $dir/temp/proxy;
    fastcgi_temp_path $dir/temp/fastcgi;
    uwsgi_temp_path $dir/temp/uwsgi;
    scgi_temp_path $dir/temp/scgi;
    include $dir/site.conf;
}
CONF
