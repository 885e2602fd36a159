// Drives the local object store with the storage service's own Node.js SDK, as an outside client
// that knows nothing of ours: put, ranged get, head, paged listings of both forms with prefix,
// delimiter and marker, delete, batch delete, multipart with its part list, abort, a wrong secret
// and a skewed clock.
// usage: node store_with_sdk.js <port> <keyId> <keySecret> <bucket>
'use strict';
const assert = require('node:assert/strict');
const dns = require('node:dns');
const http = require('node:http');
const OSS = require('ali-oss');

const [port, accessKeyId, accessKeySecret, bucket] = process.argv.slice(2);
if (!bucket) {
  console.error('usage: node store_with_sdk.js <port> <keyId> <keySecret> <bucket>');
  process.exit(2);
}

// "<bucket>.localhost" is loopback whatever the system resolver makes of it.
function loopback(host, options, callback) {
  if (typeof options === 'function') [callback, options] = [options, {}];
  if (!host.endsWith('.localhost') && host !== 'localhost') return dns.lookup(host, options, callback);
  if (options && options.all) return callback(null, [{ address: '127.0.0.1', family: 4 }]);
  return callback(null, '127.0.0.1', 4);
}

function client(overrides = {}) {
  return new OSS({
    accessKeyId,
    accessKeySecret,
    bucket,
    endpoint: `http://localhost:${port}`,
    agent: new http.Agent({ keepAlive: true, lookup: loopback }),
    timeout: 10000,
    ...overrides,
  });
}

async function refused(promise, code) {
  await assert.rejects(promise, (error) => {
    assert.equal(error.code, code, `expected ${code}, got ${error.code}: ${error.message}`);
    return true;
  });
}

const steps = [];
function step(name, run) {
  steps.push({ name, run });
}

const store = client();
const run = `sdk-${process.pid}-${Date.now()}/`;

step('put and get', async () => {
  const put = await store.put(`${run}a b.txt`, Buffer.from('0123456789'));
  assert.equal(put.res.status, 200);
  const got = await store.get(`${run}a b.txt`);
  assert.equal(got.content.toString(), '0123456789');
});

step('get with a range', async () => {
  const part = await store.get(`${run}a b.txt`, { headers: { Range: 'bytes=2-5' } });
  assert.equal(part.res.status, 206);
  assert.equal(part.content.toString(), '2345');
  await refused(store.get(`${run}a b.txt`, { headers: { Range: 'bytes=20-30' } }), 'InvalidRange');
});

step('head', async () => {
  const head = await store.head(`${run}a b.txt`);
  assert.equal(head.status, 200);
  assert.equal(head.res.headers['content-length'], '10');
  assert.ok(head.res.headers['last-modified']);
  assert.ok(head.res.headers.etag);
  await refused(store.head(`${run}missing`), 'NoSuchKey');
});

step('listings with prefix, delimiter and marker across pages', async () => {
  for (const key of ['a+b.txt', 'dir/one', 'dir/two', 'k1', 'k2', 'k3', 'k4', 'k5'])
    await store.put(run + key, Buffer.from(key));
  const spaced = await store.list({ prefix: `${run}a b`, 'max-keys': 10 });
  assert.deepEqual(spaced.objects.map((o) => o.name), [`${run}a b.txt`]);
  assert.match(spaced.objects[0].lastModified, /\.000Z$/);
  const rolled = await store.list({ prefix: run, delimiter: '/', 'max-keys': 100 });
  assert.deepEqual(rolled.prefixes, [`${run}dir/`]);
  const names = [];
  let marker = `${run}k`;
  for (let page = 0; page < 10; ++page) {
    const listing = await store.list({ prefix: `${run}k`, marker, 'max-keys': 2 });
    names.push(...(listing.objects || []).map((o) => o.name.slice(run.length)));
    if (!listing.isTruncated) break;
    marker = listing.nextMarker;
  }
  assert.deepEqual(names, ['k1', 'k2', 'k3', 'k4', 'k5']);
  const second = [];
  let token;
  for (let page = 0; page < 10; ++page) {
    const listing = await store.listV2({ prefix: `${run}k`, 'max-keys': 2, 'continuation-token': token });
    second.push(...(listing.objects || []).map((o) => o.name.slice(run.length)));
    if (!listing.isTruncated) break;
    token = listing.nextContinuationToken;
  }
  assert.deepEqual(second, names);
});

step('delete and batch delete', async () => {
  const one = await store.delete(`${run}k1`);
  assert.equal(one.res.status, 204);
  const many = await store.deleteMulti([`${run}k2`, `${run}k3`], { quiet: false });
  assert.deepEqual(many.deleted.map((d) => (typeof d === 'string' ? d : d.Key)).sort(), [`${run}k2`, `${run}k3`]);
  const left = await store.list({ prefix: `${run}k`, 'max-keys': 100 });
  assert.deepEqual(left.objects.map((o) => o.name), [`${run}k4`, `${run}k5`]);
});

step('multipart with its part list', async () => {
  const name = `${run}big.bin`;
  const body = Buffer.alloc(300 * 1024, 7);
  const result = await store.multipartUpload(name, body, { partSize: 100 * 1024 });
  assert.equal(result.res.status, 200);
  const head = await store.head(name);
  assert.equal(head.res.headers['content-length'], String(body.length));
  const { uploadId } = await store.initMultipartUpload(`${run}parts.bin`);
  await store.uploadPart(`${run}parts.bin`, uploadId, 1, Buffer.alloc(100 * 1024, 1), 0, 100 * 1024);
  await store.uploadPart(`${run}parts.bin`, uploadId, 2, Buffer.alloc(10, 2), 0, 10);
  const parts = await store.listParts(`${run}parts.bin`, uploadId);
  assert.deepEqual(parts.parts.map((p) => [Number(p.PartNumber), Number(p.Size)]), [[1, 102400], [2, 10]]);
  await store.abortMultipartUpload(`${run}parts.bin`, uploadId);
  await refused(store.listParts(`${run}parts.bin`, uploadId), 'NoSuchUpload');
});

step('a wrong secret', async () => {
  await refused(client({ accessKeySecret: 'not-the-secret' }).put(`${run}x`, Buffer.from('x')), 'SignatureDoesNotMatch');
  await refused(store.head(`${run}x`), 'NoSuchKey');
});

step('a skewed clock', async () => {
  const skewed = client();
  skewed.options.amendTimeSkewed = -30 * 60 * 1000;
  await refused(skewed.put(`${run}late`, Buffer.from('late')), 'RequestTimeTooSkewed');
});

step('an operation the store lacks', async () => {
  await refused(store.copy(`${run}copy`, `${run}k4`), 'NotImplemented');
  await refused(store.head(`${run}copy`), 'NoSuchKey');
});

(async () => {
  let failed = 0;
  for (const { name, run: body } of steps) {
    try {
      await body();
      console.log(`ok   ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAIL ${name}: ${error.stack || error}`);
    }
  }
  console.log(failed ? `${failed} of ${steps.length} failed` : `all ${steps.length} passed`);
  process.exit(failed ? 1 : 0);
})();
