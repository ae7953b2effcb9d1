// A slot drawn as a waveform: for each column of the canvas, the lowest and highest sample of
// the stretch it covers.
export function drawWave(canvas, samples) {
    const width = canvas.clientWidth || 160;
    const height = canvas.clientHeight || 48;
    const scale = window.devicePixelRatio || 1;
    canvas.width = Math.round(width * scale);
    canvas.height = Math.round(height * scale);
    const g = canvas.getContext('2d');
    g.fillStyle = '#141414';
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.strokeStyle = '#333';
    g.beginPath();
    g.moveTo(0, canvas.height / 2);
    g.lineTo(canvas.width, canvas.height / 2);
    g.stroke();
    if (!samples.length) return;
    g.fillStyle = '#6cf';
    const columns = canvas.width;
    const half = canvas.height / 2;
    for (let x = 0; x < columns; x++) {
        const from = Math.floor((x * samples.length) / columns);
        const to = Math.max(from + 1, Math.floor(((x + 1) * samples.length) / columns));
        let low = Infinity;
        let high = -Infinity;
        for (let i = from; i < to && i < samples.length; i++) {
            low = Math.min(low, samples[i]);
            high = Math.max(high, samples[i]);
        }
        low = Math.max(-1, Math.min(1, low));
        high = Math.max(-1, Math.min(1, high));
        g.fillRect(x, half - high * half, 1, Math.max(1, (high - low) * half));
    }
}

// The largest magnitude among the samples.
export function peak(samples) {
    let most = 0;
    for (let i = 0; i < samples.length; i++) most = Math.max(most, Math.abs(samples[i]));
    return most;
}
