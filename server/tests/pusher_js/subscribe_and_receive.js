// Connects the official Pusher client to the demo backend, subscribes to the branch's private channel
// (authorised by the backend) and waits for one call-center event, which it asks the backend to make.
// Usage: node subscribe_and_receive.js <port> <bearer token> <admin key>
'use strict';
const http = require('http');
const Pusher = require('pusher-js');

const [port, token, adminKey] = process.argv.slice(2);
const fail = (why) => {
  console.error('FAIL ' + why);
  process.exit(1);
};
setTimeout(() => fail('timed out'), 20000).unref();

const api = (method, path, headers, body) =>
  new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path, method, headers }, (response) => {
      let text = '';
      response.on('data', (chunk) => (text += chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: text }));
    });
    request.on('error', reject);
    request.end(body || '');
  });

(async () => {
  const settings = await api('GET', '/api/v1/call-center/realtime', { Authorization: 'Bearer ' + token });
  if (settings.status !== 200) fail('realtime settings: ' + settings.status + ' ' + settings.body);
  const realtime = JSON.parse(settings.body).data;

  const pusher = new Pusher(realtime.connection.key, {
    cluster: 'local',
    wsHost: realtime.connection.host,
    wsPort: realtime.connection.port,
    forceTLS: false,
    enabledTransports: ['ws'],
    disableStats: true,
    channelAuthorization: {
      endpoint: realtime.authEndpoint,
      transport: 'ajax',
      headers: { Authorization: 'Bearer ' + token, Accept: 'application/json' },
    },
  });
  pusher.connection.bind('error', (error) => console.error('connection error', JSON.stringify(error)));
  const channel = pusher.subscribe(realtime.channel);
  channel.bind('pusher:subscription_error', (error) => fail('subscription: ' + JSON.stringify(error)));
  channel.bind(realtime.event, (data) => {
    console.log('EVENT ' + JSON.stringify({ socketId: pusher.connection.socket_id, channel: realtime.channel, data }));
    pusher.disconnect();
    process.exit(0);
  });
  channel.bind('pusher:subscription_succeeded', async () => {
    console.log('SUBSCRIBED ' + realtime.channel);
    const made = await api('POST', '/admin/call-center/orders',
      { 'X-Admin-Key': adminKey, 'Content-Type': 'application/json' }, JSON.stringify({ branchId: 1 }));
    if (made.status !== 201) fail('admin create: ' + made.status + ' ' + made.body);
  });
})().catch((error) => fail(String(error && error.stack || error)));
